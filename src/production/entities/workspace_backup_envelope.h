#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

// The rows of one dataset of a backup, each as its JSON text: a row is read when it is written. A
// large workspace is so held as the text the back end sent (about 70 MB at 2,000 tenancies) and
// never all at once as parsed values, which take several times as much.
class BackupRows {
public:
    // Where a row lies in the text: its first byte and its length.
    struct Span {
        qsizetype offset = 0;
        qsizetype length = 0;
    };

    BackupRows() = default;
    // Rows lying in `text` (shared, not copied: one answer holds the rows of every dataset).
    BackupRows(QByteArray text, std::vector<Span> spans);
    // Rows given as values, each held as its compact text.
    static BackupRows fromValues(const std::vector<nlohmann::ordered_json>& rows);

    std::size_t size() const { return m_spans.size(); }
    bool empty() const { return m_spans.empty(); }
    // The JSON text of row `index`: a view of the held text, valid while these rows hold it.
    QByteArray text(std::size_t index) const;

private:
    QByteArray m_text;
    std::vector<Span> m_spans;
};

// Everything of a workspace as the back end exported it. The three maps keep the order in
// which the back end sent their keys; each row stays the JSON object received, as its text.
struct WorkspaceBackupEnvelope {
    QString schemaVersion;
    QDateTime generatedAt;
    int generatedAtMicroseconds = 0; // what the server's time held beyond generatedAt's milliseconds (0–999)
    QString generatedBy;
    QString workspaceId;
    std::vector<std::pair<QString, qint64>> rowCounts;
    std::vector<std::pair<QString, QStringList>> columns;
    std::vector<std::pair<QString, BackupRows>> datasets;
};
