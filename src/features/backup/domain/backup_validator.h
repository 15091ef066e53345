#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

// What a valid backup holds, as its manifest and data say.
struct BackupValidationSummary {
    QString workspaceId;
    std::optional<QString> workspaceName;
    QDateTime generatedAt;                             // as written in backup.json: UTC for a text ending in "Z"
    std::vector<std::pair<QString, qint64>> rowCounts; // in the manifest's order
};

struct BackupValidationResult {
    bool isValid = false;
    QStringList errors;                             // empty when valid
    std::optional<BackupValidationSummary> summary; // only when valid
};

// A backup whose files read but hold a JSON value of a type the format does not allow (a format
// version that is not text, a dataset that is not a list, ...).
class BackupFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Checks a backup ZIP file: the required files are there, their JSON reads, the format version is
// supported, the workspace identity agrees, every recorded checksum matches, every dataset of the
// manifest is present with its row count and its CSV file, and five basic references between
// datasets resolve. Every problem comes back as a sentence for the user, in a fixed order. Throws
// BackupFormatError (values of the wrong type) or ZipArchive::ReadError (an entry that cannot be
// read) instead of a result.
BackupValidationResult validateBackupArchive(const QByteArray& bytes);

// The same check a part at a time, so that the work can be spread out: the archive's files are read
// back a few megabytes at a time, and backup.json is taken apart as it is read, a row at a time. Of
// the files only the manifest is held; of backup.json, its members but the datasets, and of their
// rows only the members the reference checks read.
class BackupArchiveCheck {
public:
    explicit BackupArchiveCheck(QByteArray bytes);
    ~BackupArchiveCheck();
    BackupArchiveCheck(const BackupArchiveCheck&) = delete;
    BackupArchiveCheck& operator=(const BackupArchiveCheck&) = delete;

    // Does the next part of the check; false once the result is known. Throws as
    // validateBackupArchive does.
    bool step();
    // The result, once step() has given false.
    const BackupValidationResult& result() const;

private:
    struct State;
    void readFiles();
    void judge();
    void finish(BackupValidationResult result);

    std::unique_ptr<State> m_state;
};
