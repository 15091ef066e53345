#pragma once

#include "features/backup/domain/backup_csv_writer.h"
#include "production/entities/workspace_backup_envelope.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

// The full account backup as one ZIP file: a CSV file per dataset under "Data/" (datasets in
// character-code order of their names), "System/backup.json" with the whole envelope,
// "System/manifest.json" with the SHA-256 digest of each of those files, and "README.txt".
struct BackupPackage {
    QByteArray bytes;
    QString suggestedFileName; // already cleaned for Windows
    nlohmann::ordered_json manifest;
};

// Writes the package a few rows at a time, so that the work can be spread out and its progress shown.
// It takes the envelope's rows as it goes: each row is freed once it is in both its CSV file and
// backup.json, so a large workspace is held about once, not once per file.
class BackupPackageWriter {
public:
    // The file is named "Ulmora_Backup_<workspace>_<yyyymmdd_hhmmss>.zip" by the local time `now`.
    BackupPackageWriter(WorkspaceBackupEnvelope envelope, QString workspaceName,
                        QDateTime now = QDateTime::currentDateTime());

    // The rows of every dataset, and how many of them are written.
    qint64 rowCount() const { return m_rowCount; }
    qint64 rowsWritten() const { return m_rowsWritten; }

    // Writes up to `rows` more rows (empty datasets along the way cost nothing); false once every
    // dataset is written.
    bool writeRows(qint64 rows);

    // Writes what is left, then packs the files into the archive; call once. Throws
    // std::runtime_error when the archive cannot be encoded.
    BackupPackage finish();

private:
    void openDataset();
    void closeDataset();

    WorkspaceBackupEnvelope m_envelope;
    QString m_workspaceName;
    QDateTime m_now;
    qint64 m_rowCount = 0;
    qint64 m_rowsWritten = 0;
    std::size_t m_dataset = 0; // the dataset being written, in the envelope's order
    std::size_t m_row = 0;     // its next row
    bool m_open = false;
    QByteArray m_json;                     // System/backup.json so far
    std::optional<BackupCsvWriter> m_csv; // the open dataset's CSV file
    std::vector<std::pair<QString, QByteArray>> m_tables; // the data files written, by dataset name
};

// The whole package at once. Throws std::runtime_error when the archive cannot be encoded.
BackupPackage buildBackupPackage(WorkspaceBackupEnvelope envelope, const QString& workspaceName,
                                 const QDateTime& now = QDateTime::currentDateTime());

inline constexpr const char* kBackupZipFailedMessage = "Failed to encode the backup archive as a ZIP file.";
