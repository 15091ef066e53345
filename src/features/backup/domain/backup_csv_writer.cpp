#include "features/backup/domain/backup_csv_writer.h"

#include "features/reports/generation/csv_injection_guard.h"
#include "features/reports/generation/report_document.h"
#include "platform/documents/csv_text.h"

#include <utility>

namespace {

using nlohmann::ordered_json;

// The plain text form of a value; texts inside nested values as they stand, null as "null".
QString plainText(const ordered_json& value)
{
    switch (value.type()) {
    case ordered_json::value_t::null:
        return QStringLiteral("null");
    case ordered_json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string&>());
    case ordered_json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case ordered_json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case ordered_json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case ordered_json::value_t::number_float:
        return ReportDocument::formatDecimal(value.get<double>());
    case ordered_json::value_t::array: {
        QStringList items;
        for (const ordered_json& item : value)
            items.append(plainText(item));
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case ordered_json::value_t::object: {
        QStringList pairs;
        for (const auto& [key, item] : value.items())
            pairs.append(QString::fromStdString(key) + QStringLiteral(": ") + plainText(item));
        return QLatin1Char('{') + pairs.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case ordered_json::value_t::binary:
    case ordered_json::value_t::discarded:
        break;
    }
    return QString();
}

QString field(const ordered_json& row, const std::string& column)
{
    if (!row.is_object())
        return QString();
    const auto found = row.find(column);
    if (found == row.end() || found->is_null())
        return QString();
    if (found->is_string())
        return sanitizeCsvCell(QString::fromStdString(found->get_ref<const std::string&>()));
    return plainText(*found);
}

// One record: its fields through the CSV quoting, separated by commas.
void appendRecord(QByteArray& bytes, const QStringList& fields)
{
    for (qsizetype f = 0; f < fields.size(); ++f) {
        if (f > 0)
            bytes += ',';
        bytes += CsvText::field(fields[f]).toUtf8();
    }
}

} // namespace

BackupCsvWriter::BackupCsvWriter(QStringList columns)
{
    appendRecord(m_bytes, columns);
    for (const QString& column : columns)
        m_keys.push_back(column.toStdString());
}

void BackupCsvWriter::addRow(const ordered_json& row)
{
    m_bytes += "\r\n";
    for (std::size_t c = 0; c < m_keys.size(); ++c) {
        if (c > 0)
            m_bytes += ',';
        m_bytes += CsvText::field(field(row, m_keys[c])).toUtf8();
    }
}

void BackupCsvWriter::placeColumns(const BackupFlatRow& row)
{
    if (m_placedFor == row.keys)
        return;
    m_placedFor = row.keys;
    m_placedMembers.assign(m_keys.size(), -1);
    for (std::size_t c = 0; c < m_keys.size(); ++c) {
        const QByteArrayView key(m_keys[c].data(), qsizetype(m_keys[c].size()));
        for (std::size_t m = 0; m < row.members.size(); ++m) {
            if (row.members[m].key == key) {
                m_placedMembers[c] = int(m);
                break;
            }
        }
    }
}

void BackupCsvWriter::addRow(const BackupFlatRow& row)
{
    placeColumns(row);
    m_bytes += "\r\n";
    for (std::size_t c = 0; c < m_keys.size(); ++c) {
        if (c > 0)
            m_bytes += ',';
        if (m_placedMembers[c] < 0)
            continue;
        const BackupFlatRow::Member& member = row.members[size_t(m_placedMembers[c])];
        if (member.kind == BackupFlatRow::Kind::null)
            continue;
        const QByteArrayView text = member.value;
        if (member.kind == BackupFlatRow::Kind::literal || text.isEmpty()) {
            m_bytes += text;
            continue;
        }
        // sanitizeCsvCell and CsvText::field on the UTF-8 text, whose rules look at ASCII characters
        // only. The guard's quote changes no need of quotes (a guarded text does not begin with a
        // space), and a flat row's text holds no double quote to double.
        const bool guarded = startsLikeAFormula(char16_t(static_cast<unsigned char>(text.front())));
        const bool quoted = CsvText::needsQuotes(text);
        if (quoted)
            m_bytes += '"';
        if (guarded)
            m_bytes += '\'';
        m_bytes += text;
        if (quoted)
            m_bytes += '"';
    }
}

QByteArray BackupCsvWriter::take()
{
    return std::exchange(m_bytes, QByteArray());
}

QByteArray generateBackupTableCsv(const QStringList& columns, const std::vector<ordered_json>& rows)
{
    BackupCsvWriter writer(columns);
    for (const ordered_json& row : rows)
        writer.addRow(row);
    return writer.take();
}
