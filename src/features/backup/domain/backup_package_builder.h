#pragma once

#include "production/entities/workspace_backup_envelope.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

// The full account backup as one ZIP file: a CSV file per dataset under "Data/" (datasets in
// character-code order of their names), "System/backup.json" with the whole envelope,
// "System/manifest.json" with the SHA-256 digest of each of those files, and "README.txt".
struct BackupPackage {
    QByteArray bytes;
    QString suggestedFileName; // already cleaned for Windows
    nlohmann::ordered_json manifest;
};

// Builds the package; the file is named "Ulmora_Backup_<workspace>_<yyyymmdd_hhmmss>.zip" by the
// local time `now`. Throws std::runtime_error when the archive cannot be encoded.
BackupPackage buildBackupPackage(const WorkspaceBackupEnvelope& envelope, const QString& workspaceName,
                                 const QDateTime& now = QDateTime::currentDateTime());

inline constexpr const char* kBackupZipFailedMessage = "Failed to encode the backup archive as a ZIP file.";
