#pragma once

#include "features/reports/domain/report_area.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The file formats a report can be made in, in the order of the format chips.
enum class ExportFormat { pdf, excel, csv };

QList<ExportFormat> allExportFormats();

QString exportFormatLabel(ExportFormat format);     // "PDF", "Excel (.xlsx)", "CSV"
QString exportFormatExtension(ExportFormat format); // "pdf", "xlsx", "csv"
QString exportFormatMediaType(ExportFormat format);

// The report's file name: the area's title with " / " as "_" and then every space as "_", an
// underscore, the generation date as year-month-day, a dot and the extension
// (Rent_Charges_2025-02-03.csv).
QString reportFileName(ReportArea area, const QDateTime& generatedAt, ExportFormat format);
