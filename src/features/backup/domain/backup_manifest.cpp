#include "features/backup/domain/backup_manifest.h"

#include "features/backup/domain/backup_json.h"

#include <algorithm>

nlohmann::ordered_json buildBackupManifest(const WorkspaceBackupEnvelope& envelope,
                                           const std::vector<std::pair<QString, QString>>& checksums,
                                           const QString& workspaceName)
{
    using nlohmann::ordered_json;
    std::vector<std::string> datasets;
    for (const auto& [name, rows] : envelope.datasets)
        datasets.push_back(name.toStdString());
    std::sort(datasets.begin(), datasets.end()); // byte order of UTF-8 is character-code order

    ordered_json rowCounts = ordered_json::object();
    for (const auto& [name, count] : envelope.rowCounts)
        rowCounts[name.toStdString()] = count;
    ordered_json digests = ordered_json::object();
    for (const auto& [path, digest] : checksums)
        digests[path.toStdString()] = digest.toStdString();

    ordered_json manifest = ordered_json::object();
    manifest["backup_format_version"] = "1";
    manifest["generator"] = "Ulmora";
    manifest["generator_app_version"] = "1.0.0";
    manifest["generated_at"] =
        backupTimestampText(envelope.generatedAt, envelope.generatedAtMicroseconds).toStdString();
    manifest["workspace_id"] = envelope.workspaceId.toStdString();
    manifest["workspace_name"] = workspaceName.toStdString();
    manifest["currency"] = "INR";
    manifest["money_representation"] = "integer_minor_units_paise";
    manifest["included_datasets"] = datasets;
    manifest["row_counts"] = std::move(rowCounts);
    manifest["checksum_algorithm"] = "SHA-256";
    manifest["file_checksums_sha256"] = std::move(digests);
    return manifest;
}
