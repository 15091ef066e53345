#include "features/backup/domain/backup_package_builder.h"

#include "features/backup/domain/backup_csv_writer.h"
#include "features/backup/domain/backup_json.h"
#include "features/backup/domain/backup_manifest.h"
#include "features/reports/export/filename_sanitizer.h"
#include "platform/documents/zip_archive.h"
#include "platform/supabase/json_bytes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

using nlohmann::ordered_json;

constexpr const char* kBackupJsonPath = "System/backup.json";
// The text of a file is hashed and compressed a piece of about this size at a time.
constexpr qsizetype kFilePiece = 1024 * 1024;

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

// backup.json up to its datasets: the envelope's other members as nlohmann writes them with two
// spaces of indentation, then the opening of "datasets", whose rows follow one by one.
QByteArray backupJsonHead(const WorkspaceBackupEnvelope& envelope)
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
    ordered_json backup = ordered_json::object();
    backup["schema_version"] = envelope.schemaVersion.toStdString();
    backup["generated_at"] = backupTimestampText(envelope.generatedAt, envelope.generatedAtMicroseconds).toStdString();
    backup["generated_by"] = envelope.generatedBy.toStdString();
    backup["workspace_id"] = envelope.workspaceId.toStdString();
    backup["row_counts"] = std::move(rowCounts);
    backup["columns"] = std::move(columns);
    QByteArray head = backupJsonBytes(backup);
    head.chop(2); // the closing "\n}"
    head += ",\n  \"datasets\": ";
    head += envelope.datasets.empty() ? "{}" : "{\n";
    return head;
}

// The depth of a row of a dataset in backup.json: the envelope, "datasets", the dataset's list.
constexpr const char* kRowIndent = "      ";

// One row as it stands in backup.json: nlohmann's own indented text of it, moved in to its depth
// (a line break in that text is always one between members, never inside a string).
void appendRow(QByteArray& json, const ordered_json& row)
{
    const QByteArray text = backupJsonBytes(row);
    json += kRowIndent;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', from)) {
        json.append(text.constData() + from, at + 1 - from);
        json += kRowIndent;
        from = at + 1;
    }
    json.append(text.constData() + from, text.size() - from);
}

// The same text for a flat row, made from its members: its length first, then its bytes in place,
// as a row is a few dozen small pieces.
void appendRow(QByteArray& json, const BackupFlatRow& row)
{
    constexpr QByteArrayView indent(kRowIndent);
    constexpr QByteArrayView keyOpening("  \"");
    constexpr QByteArrayView keyClosing("\": ");
    if (row.members.empty()) {
        json += indent;
        json += "{}";
        return;
    }
    // "{", then for each member ",\n" (but the first: "\n"), the indent and the member, then "\n",
    // the indent and "}".
    qsizetype length = indent.size() + 1 + 1 + indent.size() + 1;
    for (const BackupFlatRow::Member& member : row.members) {
        length += 2 + indent.size() + keyOpening.size() + member.key.size() + keyClosing.size() + member.value.size();
        if (member.kind == BackupFlatRow::Kind::text)
            length += 2;
    }
    length -= 1; // no comma before the first member
    const qsizetype at = json.size();
    json.resize(at + length);
    char* out = json.data() + at;
    const auto put = [&out](QByteArrayView piece) {
        std::memcpy(out, piece.data(), size_t(piece.size()));
        out += piece.size();
    };
    put(indent);
    *out++ = '{';
    for (std::size_t m = 0; m < row.members.size(); ++m) {
        const BackupFlatRow::Member& member = row.members[m];
        if (m > 0)
            *out++ = ',';
        *out++ = '\n';
        put(indent);
        put(keyOpening);
        put(member.key);
        put(keyClosing);
        const bool text = member.kind == BackupFlatRow::Kind::text;
        if (text)
            *out++ = '"';
        put(member.value);
        if (text)
            *out++ = '"';
    }
    *out++ = '\n';
    put(indent);
    *out++ = '}';
    Q_ASSERT(out == json.data() + json.size());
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

// A file of the archive as it is written: its bytes go into its digest and its compressed entry.
class BackupPackageWriter::ArchiveFile {
public:
    explicit ArchiveFile(QString path)
        : m_deflater(std::move(path))
    {
    }

    void add(QByteArrayView bytes)
    {
        m_digest.addData(bytes);
        m_deflater.add(bytes);
    }

    Table finish(QString name)
    {
        QString digest = m_digest.hex();
        return Table{std::move(name), m_deflater.finish(), std::move(digest)};
    }

private:
    Sha256 m_digest;
    ZipArchive::Deflater m_deflater;
};

BackupPackageWriter::BackupPackageWriter(WorkspaceBackupEnvelope envelope, QString workspaceName, QDateTime now)
    : m_envelope(std::move(envelope))
    , m_workspaceName(std::move(workspaceName))
    , m_now(std::move(now))
    , m_jsonFile(std::make_unique<ArchiveFile>(QString::fromLatin1(kBackupJsonPath)))
{
    for (const auto& [name, rows] : m_envelope.datasets)
        m_rowCount += qint64(rows.size());
    m_json = backupJsonHead(m_envelope);
}

BackupPackageWriter::~BackupPackageWriter() = default;

void BackupPackageWriter::flushJson(bool always)
{
    if (always || m_json.size() >= kFilePiece) {
        m_jsonFile->add(m_json);
        m_json.resize(0); // keeps its room for the next piece
    }
}

void BackupPackageWriter::openDataset()
{
    const QString& name = m_envelope.datasets[m_dataset].first;
    QStringList columns;
    for (const auto& [columnsOf, list] : m_envelope.columns) {
        if (columnsOf == name) {
            columns = list;
            break;
        }
    }
    m_csv.emplace(columns);
    m_csvFile = std::make_unique<ArchiveFile>(QStringLiteral("Data/") + name + QStringLiteral(".csv"));
    if (m_dataset > 0)
        m_json += ",\n";
    m_json += "    ";
    m_json += backupJsonBytes(ordered_json(name.toStdString()));
    m_json += ": [";
    m_row = 0;
    m_open = true;
}

void BackupPackageWriter::closeDataset()
{
    auto& [name, rows] = m_envelope.datasets[m_dataset];
    m_json += rows.empty() ? "]" : "\n    ]";
    m_csvFile->add(m_csv->take());
    m_tables.push_back(m_csvFile->finish(name));
    m_csvFile.reset();
    m_csv.reset();
    rows = BackupRows(); // the text goes once every dataset has let go of it
    m_open = false;
    ++m_dataset;
}

bool BackupPackageWriter::writeRows(qint64 rows)
{
    while (m_dataset < m_envelope.datasets.size()) {
        if (!m_open)
            openDataset();
        const BackupRows& list = m_envelope.datasets[m_dataset].second;
        for (; m_row < list.size() && rows > 0; ++m_row, --rows, ++m_rowsWritten) {
            const QByteArray text = list.text(m_row);
            m_json += m_row == 0 ? "\n" : ",\n";
            if (const BackupFlatRow* flat = m_flatRows.read(text)) {
                m_csv->addRow(*flat);
                appendRow(m_json, *flat);
            } else {
                const ordered_json row = parseJsonBytes(text);
                m_csv->addRow(row);
                appendRow(m_json, row);
            }
            if (m_csv->size() >= kFilePiece)
                m_csvFile->add(m_csv->take());
            flushJson(false);
        }
        if (m_row < list.size())
            return true;
        closeDataset();
    }
    return false;
}

BackupPackage BackupPackageWriter::finish()
{
    while (writeRows(std::numeric_limits<qint64>::max())) {
    }
    if (!m_envelope.datasets.empty())
        m_json += "\n  }";
    m_json += "\n}";
    flushJson(true);
    m_json = QByteArray();
    Table backup = m_jsonFile->finish(QString());
    m_jsonFile.reset();

    // The data files in character-code order of their names.
    std::sort(m_tables.begin(), m_tables.end(),
              [](const Table& a, const Table& b) { return a.name.toStdString() < b.name.toStdString(); });
    std::vector<ZipArchive::DeflatedEntry> entries;
    std::vector<std::pair<QString, QString>> checksums;
    for (Table& table : m_tables) {
        checksums.emplace_back(table.entry.path, table.digest);
        entries.push_back(std::move(table.entry));
    }
    m_tables.clear();
    checksums.emplace_back(backup.entry.path, backup.digest);
    entries.push_back(std::move(backup.entry));

    ordered_json manifest = buildBackupManifest(m_envelope, checksums, m_workspaceName);
    entries.push_back(ZipArchive::deflated(QStringLiteral("System/manifest.json"), backupJsonBytes(manifest)));
    entries.push_back(
        ZipArchive::deflated(QStringLiteral("README.txt"), buildReadme(m_envelope, m_workspaceName).toUtf8()));

    QByteArray bytes = ZipArchive::writeDeflated(std::move(entries));
    if (bytes.isEmpty())
        throw std::runtime_error(kBackupZipFailedMessage);
    const QString fileName = sanitizeFileName(QStringLiteral("Ulmora_Backup_") + m_workspaceName + QLatin1Char('_') +
                                              fileTimestamp(m_now) + QStringLiteral(".zip"));
    return BackupPackage{std::move(bytes), fileName, std::move(manifest)};
}

BackupPackage buildBackupPackage(WorkspaceBackupEnvelope envelope, const QString& workspaceName, const QDateTime& now)
{
    return BackupPackageWriter(std::move(envelope), workspaceName, now).finish();
}
