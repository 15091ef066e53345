#pragma once

#include "features/reports/domain/report_dataset.h"

#include <QByteArray>

// A report dataset as a CSV file: the headers as they stand, then every row with every column (also
// those the PDF leaves out). Text cells pass through the formula guard; money is plain rupees with two
// decimals, dates year-month-day, an empty cell an empty field.
QByteArray generateCsvReport(const ReportDataset& dataset);
