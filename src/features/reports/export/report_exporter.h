#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

// What became of one export: saved with the full path written, or not saved (the dialog was cancelled).
struct ReportExportResult {
    bool saved = false;
    std::optional<QString> path;
};

// The arguments of an export, named at the call:
//   exportReport({.bytes = pdf, .suggestedFileName = name, .mimeType = QStringLiteral("application/pdf")})
// The media type is accepted from every caller and plays no part in saving. The dialog opens over
// `parent`'s window, or over the active window when none is given.
struct ReportExportRequest {
    QByteArray bytes;
    QString suggestedFileName;
    QString mimeType;
    QWidget* parent = nullptr;
};

// Proposes the cleaned suggested name in the save dialog and writes the bytes where the user chooses,
// whole, replacing any file there (writeWholeFile); the folder is remembered as where the next save
// dialog starts. Cancelling is no error: the result is not saved and nothing is written. A failed
// write throws FileWriteError to the caller and leaves any file at the path as it was.
QCoro::Task<ReportExportResult> exportReport(ReportExportRequest request);

// Pages take the export as a function of this shape, so that another way of handing over the file
// (one that shares it instead of saving it) can take its place.
using ReportExportFunction = std::function<QCoro::Task<ReportExportResult>(ReportExportRequest)>;
