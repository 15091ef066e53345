#include "features/backup/domain/backup_package_builder.h"

#include "features/backup/domain/backup_csv_writer.h"
#include "features/backup/domain/backup_json.h"
#include "features/backup/domain/backup_manifest.h"
#include "features/reports/export/filename_sanitizer.h"
#include "platform/documents/zip_archive.h"

#include <algorithm>
#include <stdexcept>

namespace {

using nlohmann::ordered_json;

// 20250403_090507: the year unpadded, then two digits each.
QString fileTimestamp(const QDateTime& moment)
{
    const QDate date = moment.date();
    const QTime time = moment.time();
    return QStringLiteral("%1%2%3_%4%5%6")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'));
}

ordered_json envelopeJson(const WorkspaceBackupEnvelope& envelope)
{
    ordered_json rowCounts = ordered_json::object();
    for (const auto& [name, count] : envelope.rowCounts)
        rowCounts[name.toStdString()] = count;
    ordered_json columns = ordered_json::object();
    for (const auto& [name, names] : envelope.columns) {
        ordered_json list = ordered_json::array();
        for (const QString& column : names)
            list.push_back(column.toStdString());
        columns[name.toStdString()] = std::move(list);
    }
    ordered_json datasets = ordered_json::object();
    for (const auto& [name, rows] : envelope.datasets)
        datasets[name.toStdString()] = ordered_json(rows);

    ordered_json backup = ordered_json::object();
    backup["schema_version"] = envelope.schemaVersion.toStdString();
    backup["generated_at"] =
        backupTimestampText(envelope.generatedAt, envelope.generatedAtMicroseconds).toStdString();
    backup["generated_by"] = envelope.generatedBy.toStdString();
    backup["workspace_id"] = envelope.workspaceId.toStdString();
    backup["row_counts"] = std::move(rowCounts);
    backup["columns"] = std::move(columns);
    backup["datasets"] = std::move(datasets);
    return backup;
}

QString buildReadme(const WorkspaceBackupEnvelope& envelope, const QString& workspaceName)
{
    qint64 rows = 0;
    for (const auto& [name, count] : envelope.rowCounts)
        rows += count;
    const QStringList lines = {
        QStringLiteral("Ulmora — Full Account Backup"),
        QString(36, QLatin1Char('=')),
        QString(),
        QStringLiteral("Workspace: ") + workspaceName,
        QStringLiteral("Generated: ") + backupTimestampText(envelope.generatedAt, envelope.generatedAtMicroseconds),
        QStringLiteral("Backup format version: ") + envelope.schemaVersion,
        QString(),
        QStringLiteral("WHAT THIS IS"),
        QStringLiteral("------------"),
        QStringLiteral("This is an independent, portable copy of your property and financial"),
        QStringLiteral("records, generated from your Ulmora account. It contains"),
        QStringLiteral("%1 rows across %2 datasets.").arg(rows).arg(envelope.datasets.size()),
        QString(),
        QStringLiteral("WHAT'S INSIDE"),
        QStringLiteral("-------------"),
        QStringLiteral("Data/            One CSV file per dataset (properties, units, tenants,"),
        QStringLiteral("                 tenancies, rent charges, utility charges, late fees,"),
        QStringLiteral("                 other charges, payments, payment allocations,"),
        QStringLiteral("                 security deposits and their transactions, tenant"),
        QStringLiteral("                 credits, tenancy settlements, and more). Open these"),
        QStringLiteral("                 in Excel, Google Sheets, or any spreadsheet program."),
        QString(),
        QStringLiteral("System/          Machine-readable copies of the same data"),
        QStringLiteral("                 (backup.json) plus a manifest (manifest.json)"),
        QStringLiteral("                 describing exactly what this backup contains,"),
        QStringLiteral("                 including a SHA-256 checksum of every file under Data/"),
        QStringLiteral("                 and of backup.json, so that accidental corruption can"),
        QStringLiteral("                 be detected later. The checksums are kept in this same"),
        QStringLiteral("                 archive, so they cannot prove that nothing was altered."),
        QString(),
        QStringLiteral("WHAT'S NOT INSIDE"),
        QStringLiteral("-----------------"),
        QStringLiteral("- Your sign-in credentials, passwords, or any authentication"),
        QStringLiteral("  information. This backup is your business data only."),
        QStringLiteral("- Uploaded documents or photos. This version of Ulmora does not"),
        QStringLiteral("  yet support uploading lease documents, receipts, or photos — once"),
        QStringLiteral("  it does, they will be included in future backups."),
        QStringLiteral("- Detailed settlement statement PDFs. The complete underlying data for"),
        QStringLiteral("  every move-out settlement is in Data/tenancy_settlements.csv and"),
        QStringLiteral("  Data/tenancy_settlement_charges.csv. A statement PDF is offered for"),
        QStringLiteral("  download in the app right after a move-out is settled."),
        QString(),
        QStringLiteral("MONEY VALUES"),
        QStringLiteral("------------"),
        QStringLiteral("All amounts are stored as whole-number minor units (paise) — e.g. an"),
        QStringLiteral("amount of 150000 means Rs 1,500.00. This avoids any rounding"),
        QStringLiteral("ambiguity. Currency is Indian Rupees (INR)."),
        QString(),
        QStringLiteral("QUESTIONS"),
        QStringLiteral("---------"),
        QStringLiteral("This backup does not need PostgreSQL, Supabase, or any database"),
        QStringLiteral("knowledge to read — every file under Data/ opens directly in a"),
        QStringLiteral("spreadsheet program."),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

BackupPackage buildBackupPackage(const WorkspaceBackupEnvelope& envelope, const QString& workspaceName,
                                 const QDateTime& now)
{
    std::vector<QString> names;
    for (const auto& [name, rows] : envelope.datasets)
        names.push_back(name);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toStdString() < b.toStdString(); });

    QList<ZipArchive::Entry> entries;
    std::vector<std::pair<QString, QString>> checksums;
    for (const QString& name : names) {
        QStringList columns;
        for (const auto& [columnsOf, list] : envelope.columns) {
            if (columnsOf == name) {
                columns = list;
                break;
            }
        }
        const auto rows = std::find_if(envelope.datasets.begin(), envelope.datasets.end(),
                                       [&name](const auto& dataset) { return dataset.first == name; });
        const QString path = QStringLiteral("Data/") + name + QStringLiteral(".csv");
        const QByteArray csv = generateBackupTableCsv(columns, rows->second);
        entries.append({path, csv});
        checksums.emplace_back(path, sha256Hex(csv));
    }

    const QString backupPath = QStringLiteral("System/backup.json");
    const QByteArray backup = backupJsonBytes(envelopeJson(envelope));
    entries.append({backupPath, backup});
    checksums.emplace_back(backupPath, sha256Hex(backup));

    ordered_json manifest = buildBackupManifest(envelope, checksums, workspaceName);
    entries.append({QStringLiteral("System/manifest.json"), backupJsonBytes(manifest)});
    entries.append({QStringLiteral("README.txt"), buildReadme(envelope, workspaceName).toUtf8()});

    QByteArray bytes = ZipArchive::write(entries);
    if (bytes.isEmpty())
        throw std::runtime_error(kBackupZipFailedMessage);
    const QString fileName = sanitizeFileName(QStringLiteral("Ulmora_Backup_") + workspaceName + QLatin1Char('_') +
                                              fileTimestamp(now) + QStringLiteral(".zip"));
    return BackupPackage{std::move(bytes), fileName, std::move(manifest)};
}
