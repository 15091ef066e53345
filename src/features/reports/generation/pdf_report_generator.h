#pragma once

#include "features/reports/domain/report_dataset.h"

#include <QByteArray>
#include <QList>

#include <QCoro/QCoroTask>

// The positions of the columns the PDF shows: those whose header is not hidden from the PDF, in order.
QList<qsizetype> pdfKeptColumnIndices(const ReportDataset& dataset);

// A report dataset as a landscape A4 PDF: on every page the heading block (product word, generation
// date, title, subtitle, rule) and the footer "Page N of M", and one bordered table running over as
// many pages as it needs with its header row repeated. The document information's title is
// `documentTitle`, or the dataset's title when none is given. Fonts that cannot be loaded, or a
// failing PDF writer, throw.
QCoro::Task<QByteArray> generatePdfReport(ReportDataset dataset, QString documentTitle = {});
