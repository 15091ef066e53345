#pragma once

#include "features/backup/domain/backup_csv_writer.h"
#include "features/backup/domain/backup_flat_row.h"
#include "platform/clock/clock.h"
#include "platform/documents/zip_archive.h"
#include "production/entities/workspace_backup_envelope.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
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
// Each row is read from its text as it is written into its CSV file and into backup.json (most are
// written straight from their text, see BackupFlatRow, the others through their parsed value); both files
// are hashed and compressed as they grow, so that what is held meanwhile is the envelope's text and
// the compressed files, never a file whole or the rows parsed.
class BackupPackageWriter {
public:
    // The file is named "Ulmora_Backup_<workspace>_<yyyymmdd_hhmmss>.zip" by the local time `now`.
    BackupPackageWriter(WorkspaceBackupEnvelope envelope, QString workspaceName, QDateTime now = Clock::now());
    ~BackupPackageWriter();
    BackupPackageWriter(const BackupPackageWriter&) = delete;
    BackupPackageWriter& operator=(const BackupPackageWriter&) = delete;

    // The rows of every dataset, and how many of them are written.
    qint64 rowCount() const { return m_rowCount; }
    qint64 rowsWritten() const { return m_rowsWritten; }

    // Writes up to `rows` more rows (empty datasets along the way cost nothing); false once every
    // dataset is written. A row whose text is not JSON throws std::runtime_error.
    bool writeRows(qint64 rows);

    // Writes what is left, then packs the files into the archive; call once. Throws
    // std::runtime_error when the archive cannot be encoded.
    BackupPackage finish();

private:
    class ArchiveFile;
    struct Table {
        QString name;
        ZipArchive::DeflatedEntry entry;
        QString digest;
    };

    void openDataset();
    void closeDataset();
    void flushJson(bool always);

    WorkspaceBackupEnvelope m_envelope;
    QString m_workspaceName;
    QDateTime m_now;
    qint64 m_rowCount = 0;
    qint64 m_rowsWritten = 0;
    std::size_t m_dataset = 0; // the dataset being written, in the envelope's order
    std::size_t m_row = 0;     // its next row
    bool m_open = false;
    QByteArray m_json;                       // System/backup.json not yet compressed
    std::unique_ptr<ArchiveFile> m_jsonFile; // System/backup.json
    std::optional<BackupCsvWriter> m_csv;    // the open dataset's CSV text not yet compressed
    std::unique_ptr<ArchiveFile> m_csvFile;  // its file
    std::vector<Table> m_tables;             // the data files written, by dataset name
    BackupFlatRowReader m_flatRows;          // most rows are written straight from their text
};

// The whole package at once. Throws std::runtime_error when the archive cannot be encoded.
BackupPackage buildBackupPackage(WorkspaceBackupEnvelope envelope, const QString& workspaceName,
                                 const QDateTime& now = Clock::now());

inline constexpr const char* kBackupZipFailedMessage = "Failed to encode the backup archive as a ZIP file.";
