#pragma once

#include "features/reports/domain/report_dataset.h"
#include "features/reports/generation/report_export_progress.h"

#include <QByteArray>
#include <QList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

// The positions of the columns the PDF shows: those whose header is not hidden from the PDF, in order.
QList<qsizetype> pdfKeptColumnIndices(const ReportDataset& dataset);

// A report dataset as a landscape A4 PDF: on every page the heading block (product word, generation
// date, title, subtitle, rule) and the footer "Page N of M", and one bordered table running over as
// many pages as it needs with its header row repeated. The document information's title is
// `documentTitle`, or the dataset's title when none is given.
//
// It is written a part at a time, so that a report of thousands of pages can be made on the
// user-interface thread with the window drawn in between: each write() does the next part for
// about the time it is given. The rows are prepared first (turned into texts and measured), then
// the pages are written one after another.
class PdfReportWriter {
public:
    // Loads the fonts and starts the document; throws when a font cannot be loaded or the PDF writer
    // cannot start.
    explicit PdfReportWriter(ReportDataset dataset, QString documentTitle = {});
    ~PdfReportWriter();
    PdfReportWriter(const PdfReportWriter&) = delete;
    PdfReportWriter& operator=(const PdfReportWriter&) = delete;

    // Works for about `budget`, at least one step; throws when the PDF writer fails.
    void write(std::chrono::milliseconds budget);
    bool finished() const;
    ReportExportProgress progress() const;
    // The document's bytes, once finished.
    QByteArray takeBytes();

private:
    struct State;
    void step();

    std::unique_ptr<State> d;
};

// The whole document at once, through PdfReportWriter. Fonts that cannot be loaded, or a failing PDF
// writer, throw.
QCoro::Task<QByteArray> generatePdfReport(ReportDataset dataset, QString documentTitle = {});
