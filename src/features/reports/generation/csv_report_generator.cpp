/*
 * Turns a dataset into CSV bytes: the headers and then each row become a record of texts, and
 * CsvText::encode joins all the records at the end. A visitor picks the text form of a cell by the
 * type it holds.
 */
#include "features/reports/generation/csv_report_generator.h"

#include "core/utils/money_format.h"
#include "features/reports/generation/csv_injection_guard.h"
#include "features/reports/generation/report_document.h"
#include "platform/documents/csv_text.h"

namespace {

struct CsvCellText {
    QString operator()(std::monostate) const { return {}; }
    // Only text is guarded, so the number -5 stays -5 while the text "-5" becomes "'-5".
    QString operator()(const QString& text) const { return sanitizeCsvCell(text); }
    QString operator()(qint64 number) const { return QString::number(number); }
    QString operator()(double number) const { return ReportDocument::formatDecimal(number); }
    QString operator()(const QDate& date) const { return ReportDocument::formatIsoDate(date); }
    QString operator()(const MoneyCell& money) const { return formatPlainRupeesWithPaise(money.amountMinorUnits); }
};

} // namespace

QByteArray generateCsvReport(const ReportDataset& dataset)
{
    QList<QStringList> records;
    // One more than the rows, for the header record.
    records.reserve(dataset.rows().size() + 1);
    records.append(dataset.columns());
    for (const ReportRow& row : dataset.rows()) {
        QStringList record;
        record.reserve(row.size());
        for (const ReportCell& cell : row)
            record.append(std::visit(CsvCellText{}, cell));
        records.append(std::move(record));
    }
    return CsvText::encode(records);
}
