#pragma once

#include "production/entities/workspace_backup_envelope.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

// The object returned by `generate_workspace_backup`. The row counts, column lists and datasets keep
// the key order of the object received; each dataset row stays the JSON object the back end sent.

// From the answer's text. The rows stay in that text, each read only when it is written, so that
// the rows of a large workspace are never parsed all at once: their values take several times the
// memory of their text. A row whose text is not JSON fails when it is read. An answer whose
// datasets cannot be outlined so (a dataset given twice, a row that is not an object, text that is
// not JSON) is read whole, with the errors of workspaceBackupFromRow.
WorkspaceBackupEnvelope workspaceBackupFromText(QByteArray text);

// From the parsed object; each row is kept as its compact text.
WorkspaceBackupEnvelope workspaceBackupFromRow(nlohmann::ordered_json row);
