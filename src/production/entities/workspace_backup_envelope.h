#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

// Everything of a workspace as the back end exported it. The three maps keep the order in
// which the back end sent their keys; each row stays the JSON object received.
struct WorkspaceBackupEnvelope {
    QString schemaVersion;
    QDateTime generatedAt;
    int generatedAtMicroseconds = 0; // what the server's time held beyond generatedAt's milliseconds (0–999)
    QString generatedBy;
    QString workspaceId;
    std::vector<std::pair<QString, qint64>> rowCounts;
    std::vector<std::pair<QString, QStringList>> columns;
    std::vector<std::pair<QString, std::vector<nlohmann::ordered_json>>> datasets;
};
