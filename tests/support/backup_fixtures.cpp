#include "support/backup_fixtures.h"

#include "features/backup/domain/backup_json.h"

#include <stdexcept>

namespace BackupFixtures {

using nlohmann::ordered_json;

WorkspaceBackupEnvelope consistentEnvelope()
{
    WorkspaceBackupEnvelope envelope;
    envelope.schemaVersion = QStringLiteral("1");
    envelope.generatedAt = QDateTime(QDate(2025, 4, 3), QTime(9, 5, 7, 250), Qt::UTC);
    envelope.generatedBy = QStringLiteral("user-1");
    envelope.workspaceId = QStringLiteral("ws-1");
    const auto rows = [](const char* json) {
        std::vector<ordered_json> list;
        for (const ordered_json& row : ordered_json::parse(json))
            list.push_back(row);
        return list;
    };
    const std::vector<std::pair<QString, std::vector<ordered_json>>> datasets = {
        {QStringLiteral("properties"),
         rows(
             R"j([{"id": "p1", "name": "Lake View", "rent": 12.0}, {"id": "p2", "name": "=HYPERLINK(1)", "rent": null}])j")},
        {QStringLiteral("units"),
         rows(R"j([{"id": "u1", "property_id": "p1", "label": "A-101", "furnished": false}])j")},
        {QStringLiteral("tenants"), rows(R"j([{"id": "t1", "full_name": "Asha Rao", "phone": "+91 98450"}])j")},
        {QStringLiteral("tenancies"), rows(R"j([{"id": "tn1", "unit_id": "u1", "tenant_id": "t1"}])j")},
        {QStringLiteral("payments"), rows(R"j([{"id": "pay1", "tenancy_id": "tn1", "amount_minor_units": 1500000}])j")},
        {QStringLiteral("payment_allocations"),
         rows(R"j([{"id": "a1", "payment_id": "pay1", "meta": {"k": "v", "n": [1, null, "x"]}}])j")},
    };
    for (const auto& [name, list] : datasets) {
        envelope.datasets.emplace_back(name, BackupRows::fromValues(list));
        envelope.rowCounts.emplace_back(name, qint64(list.size()));
        QStringList columns;
        for (const auto& [key, value] : list.front().items())
            columns.append(QString::fromStdString(key));
        envelope.columns.emplace_back(name, columns);
    }
    return envelope;
}

std::vector<ordered_json> rowsOf(const BackupRows& rows)
{
    std::vector<ordered_json> values;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const QByteArray text = rows.text(index);
        values.push_back(ordered_json::parse(text.constBegin(), text.constEnd()));
    }
    return values;
}

QList<ZipArchive::Entry> entriesOf(const QByteArray& archive)
{
    const auto entries = ZipArchive::read(archive);
    if (!entries)
        throw std::runtime_error("not an archive");
    return *entries;
}

QByteArray entry(const QByteArray& archive, const QString& path)
{
    for (const ZipArchive::Entry& found : entriesOf(archive)) {
        if (found.path == path)
            return found.bytes;
    }
    return {};
}

QByteArray withEntry(const QByteArray& archive, const QString& path, const std::optional<QByteArray>& bytes)
{
    QList<ZipArchive::Entry> entries;
    for (ZipArchive::Entry& found : entriesOf(archive)) {
        if (found.path != path)
            entries.append(std::move(found));
        else if (bytes)
            entries.append({path, *bytes});
    }
    return ZipArchive::write(entries);
}

QByteArray withJson(const QByteArray& archive, const QString& path, const std::function<void(ordered_json&)>& edit)
{
    const QByteArray bytes = entry(archive, path);
    ordered_json value = ordered_json::parse(bytes.constBegin(), bytes.constEnd());
    edit(value);
    const std::string text = value.dump(2);
    return withEntry(archive, path, QByteArray(text.data(), qsizetype(text.size())));
}

QByteArray withBackupJson(const QByteArray& archive, const std::function<void(ordered_json&)>& edit)
{
    const QByteArray bytes = entry(archive, QStringLiteral("System/backup.json"));
    ordered_json value = ordered_json::parse(bytes.constBegin(), bytes.constEnd());
    edit(value);
    return withBackupJsonText(archive, QByteArray::fromStdString(value.dump(2)));
}

QByteArray withBackupJsonText(const QByteArray& archive, const QByteArray& text)
{
    const QByteArray edited = withEntry(archive, QStringLiteral("System/backup.json"), text);
    const std::string digest = sha256Hex(text).toStdString();
    return withJson(edited, QStringLiteral("System/manifest.json"), [&digest](ordered_json& manifest) {
        manifest["file_checksums_sha256"]["System/backup.json"] = digest;
    });
}

} // namespace BackupFixtures
