#pragma once

#include <QString>
#include <QtGlobal>

// How far the making of a long report file has come: its rows read, then (a PDF) its rows prepared
// and its pages written.
struct ReportExportProgress {
    enum class Stage { reading, rows, pages };

    Stage stage = Stage::rows;
    qsizetype done = 0;
    qsizetype total = 0;

    // "12,000 rows read" (a read does not know its total ahead), "12,000 of 50,000 rows", or
    // "Page 800 of 2,632".
    QString text() const;

    friend bool operator==(const ReportExportProgress&, const ReportExportProgress&) = default;
};
