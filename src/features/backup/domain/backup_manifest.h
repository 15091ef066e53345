#pragma once

#include "production/entities/workspace_backup_envelope.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

// The manifest of a backup ("System/manifest.json"): format, generator, the workspace, the money
// representation, the datasets with their row counts and the SHA-256 digest of every data file, keys
// in their fixed order. `checksums` maps entry paths to digests, in archive order.
nlohmann::ordered_json buildBackupManifest(const WorkspaceBackupEnvelope& envelope,
                                           const std::vector<std::pair<QString, QString>>& checksums,
                                           const QString& workspaceName);
