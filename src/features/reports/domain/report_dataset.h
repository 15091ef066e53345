#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <variant>

// An amount of money in paise, so that each report writer gives it the money form of its format.
struct MoneyCell {
    qint64 amountMinorUnits = 0;

    friend bool operator==(const MoneyCell&, const MoneyCell&) = default;
};

// One cell of a report: empty, text, whole number, decimal number, calendar date or money.
// A date keeps only its own year, month and day; nothing converts it between time zones.
using ReportCell = std::variant<std::monostate, QString, qint64, double, QDate, MoneyCell>;
using ReportRow = QList<ReportCell>;

// The one input of the CSV, XLSX and PDF report writers: a titled table of typed cells. Writers render
// each cell by its kind only and keep the rows in the order given.
class ReportDataset {
public:
    // Throws std::invalid_argument when a row's length differs from the number of columns or a hidden
    // column is not one of the headers.
    ReportDataset(QString title, QDateTime generatedAt, QString subtitle, QStringList columns, QList<ReportRow> rows,
                  QSet<QString> pdfHiddenColumns = {});

    const QString& title() const { return m_title; }
    const QDateTime& generatedAt() const { return m_generatedAt; }
    const QString& subtitle() const { return m_subtitle; }
    const QStringList& columns() const { return m_columns; }
    const QList<ReportRow>& rows() const { return m_rows; }
    const QSet<QString>& pdfHiddenColumns() const { return m_pdfHiddenColumns; }

private:
    QString m_title;
    QDateTime m_generatedAt;
    QString m_subtitle;
    QStringList m_columns;
    QList<ReportRow> m_rows;
    QSet<QString> m_pdfHiddenColumns;
};

// Cells for optional values: empty when there is none.
template <typename T>
ReportCell optionalCell(const std::optional<T>& value)
{
    return value ? ReportCell(*value) : ReportCell();
}
inline ReportCell optionalMoneyCell(const std::optional<qint64>& paise)
{
    return paise ? ReportCell(MoneyCell{*paise}) : ReportCell();
}
