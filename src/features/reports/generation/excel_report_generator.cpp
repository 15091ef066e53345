/*
 * Lays a dataset out on one worksheet: three lines about the report, a blank row, the headers,
 * then the data. Rows and columns count from zero, and a visitor writes each cell in the form that
 * fits the type it holds. The bytes are taken once everything is written, and an empty result is
 * turned into an exception.
 */
#include "features/reports/generation/excel_report_generator.h"

#include "features/reports/generation/report_document.h"
#include "platform/documents/xlsx_workbook.h"

#include <stdexcept>

namespace {

constexpr int kHeaderRow = 4; // row 5 as a spreadsheet program counts
// The longest sheet name that Excel accepts.
constexpr qsizetype kMaxSheetName = 31;

QString sanitizeSheetName(const QString& title)
{
    QString name = title;
    for (QChar& c : name) {
        // Excel refuses these characters in a sheet name, so "Rent/Water" becomes "Rent-Water".
        // The title in A1 keeps them.
        if (QStringView(u":\\/?*[]").contains(c))
            c = QLatin1Char('-');
    }
    if (name.size() > kMaxSheetName)
        name.truncate(kMaxSheetName);
    return name.isEmpty() ? QStringLiteral("Report") : name;
}

// Writes one dataset cell; an empty one is left without a value.
struct CellWriter {
    XlsxWorkbook& workbook;
    int row;
    int column;

    void operator()(std::monostate) const {}
    void operator()(const QString& text) const { workbook.writeText(row, column, text); }
    // A double holds whole numbers exactly up to 2^53; larger ones may be rounded.
    void operator()(qint64 number) const { workbook.writeNumber(row, column, double(number)); }
    void operator()(double number) const { workbook.writeNumber(row, column, number); }
    void operator()(const QDate& date) const { workbook.writeDate(row, column, date); }
    void operator()(const MoneyCell& money) const
    {
        // Paise become rupees: 1250050 is written as 12500.5.
        workbook.writeNumber(row, column, double(money.amountMinorUnits) / 100.0);
    }
};

} // namespace

QByteArray generateExcelReport(const ReportDataset& dataset)
{
    XlsxWorkbook workbook(sanitizeSheetName(dataset.title()));
    workbook.writeText(0, 0, dataset.title());
    workbook.writeText(1, 0, dataset.subtitle());
    workbook.writeText(2, 0, QStringLiteral("Generated ") + ReportDocument::formatIsoDate(dataset.generatedAt()));
    for (int c = 0; c < int(dataset.columns().size()); ++c)
        workbook.writeText(kHeaderRow, c, dataset.columns()[c]);
    int row = kHeaderRow + 1;
    for (const ReportRow& cells : dataset.rows()) {
        for (int c = 0; c < int(cells.size()); ++c)
            std::visit(CellWriter{workbook, row, c}, cells[c]);
        ++row;
    }
    const QByteArray bytes = workbook.finish();
    if (bytes.isEmpty())
        throw std::runtime_error("Excel workbook encoding failed.");
    return bytes;
}
