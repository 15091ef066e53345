#include "features/reports/domain/report_dataset.h"

#include <stdexcept>

ReportDataset::ReportDataset(QString title, QDateTime generatedAt, QString subtitle, QStringList columns,
                             QList<ReportRow> rows, QSet<QString> pdfHiddenColumns)
    : m_title(std::move(title))
    , m_generatedAt(std::move(generatedAt))
    , m_subtitle(std::move(subtitle))
    , m_columns(std::move(columns))
    , m_rows(std::move(rows))
    , m_pdfHiddenColumns(std::move(pdfHiddenColumns))
{
    for (const ReportRow& row : m_rows) {
        if (row.size() != m_columns.size())
            throw std::invalid_argument("A report row must hold one cell per column.");
    }
    for (const QString& hidden : m_pdfHiddenColumns) {
        if (!m_columns.contains(hidden))
            throw std::invalid_argument("A column hidden from the PDF must be one of the report's columns.");
    }
}
