#include "features/reports/domain/export_format.h"

#include "features/reports/generation/report_document.h"

QList<ExportFormat> allExportFormats()
{
    return {ExportFormat::pdf, ExportFormat::excel, ExportFormat::csv};
}

QString exportFormatLabel(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("PDF");
    case ExportFormat::excel:
        return QStringLiteral("Excel (.xlsx)");
    case ExportFormat::csv:
        return QStringLiteral("CSV");
    }
    return {};
}

QString exportFormatExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("pdf");
    case ExportFormat::excel:
        return QStringLiteral("xlsx");
    case ExportFormat::csv:
        return QStringLiteral("csv");
    }
    return {};
}

QString exportFormatMediaType(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("application/pdf");
    case ExportFormat::excel:
        return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    case ExportFormat::csv:
        return QStringLiteral("text/csv");
    }
    return {};
}

QString reportFileName(ReportArea area, const QDateTime& generatedAt, ExportFormat format)
{
    QString stem = reportAreaTitle(area);
    stem.replace(QStringLiteral(" / "), QStringLiteral("_"));
    stem.replace(QLatin1Char(' '), QLatin1Char('_'));
    return stem + QLatin1Char('_') + ReportDocument::formatIsoDate(generatedAt) + QLatin1Char('.') +
           exportFormatExtension(format);
}
