#pragma once

#include "features/backup/domain/backup_validator.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The parts of the backup check that work on the files once read: the JSON reading rules and the
// checks of the two JSON files against each other and the digests of the archive's files.

// Deeper nesting than any backup has is taken for a damaged file.
inline constexpr int kMaxBackupJsonDepth = 256;

// The JSON value of `text`, or nothing when it is not JSON or nests more than `maxDepth` levels (a
// number, a text or an empty list or object is 0 levels, a list or object one more than its deepest
// element or member).
std::optional<nlohmann::ordered_json> readBackupJson(QByteArrayView text, int maxDepth);

// The checks of a backup whose manifest and backup.json read as JSON objects, in the order of the
// format: the format version, the workspace identity, the recorded checksums against `digests` (of
// every file of the archive, by path), the datasets with their row counts and CSV files, and the
// references between datasets. `backup` may hold, of each row of the datasets that are referred to,
// only the members the checks read. Throws BackupFormatError for a value of the wrong type.
BackupValidationResult checkBackupFiles(const nlohmann::ordered_json& manifest, const nlohmann::ordered_json& backup,
                                        const QHash<QString, QString>& digests);
