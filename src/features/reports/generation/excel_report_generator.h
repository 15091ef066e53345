#pragma once

#include "features/reports/domain/report_dataset.h"

#include <QByteArray>

// A report dataset as an XLSX workbook with one worksheet named after the title: the title, subtitle
// and generation date in A1 to A3, the headers in row 5 and one row per dataset row from row 6, every
// column. Numbers, money (rupees) and dates are numeric cells; an empty cell gets no value. Throws
// "Excel workbook encoding failed." when the writer produces no file.
QByteArray generateExcelReport(const ReportDataset& dataset);
