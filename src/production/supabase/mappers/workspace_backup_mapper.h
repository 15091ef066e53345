#pragma once

#include "production/entities/workspace_backup_envelope.h"

#include <nlohmann/json.hpp>

// The object returned by `generate_workspace_backup`. The row counts, column lists and
// datasets keep the key order of the object received; each dataset row stays the JSON
// object the back end sent, moved out of `row` (the rows of a large workspace take hundreds of
// megabytes: they are never copied).
WorkspaceBackupEnvelope workspaceBackupFromRow(nlohmann::ordered_json row);
