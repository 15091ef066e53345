/*
 * Cleans the suggested name, waits for the user to choose a path, then writes the bytes and
 * remembers the folder.
 */
#include "features/reports/export/report_exporter.h"

#include "features/reports/export/filename_sanitizer.h"
#include "platform/files/file_dialogs.h"
#include "platform/files/file_writer.h"
#include "platform/files/save_folder.h"

#include <QApplication>

// Taken by value, so the bytes stay alive while the coroutine is suspended in the dialog.
QCoro::Task<ReportExportResult> exportReport(ReportExportRequest request)
{
    const QString proposed = sanitizeFileName(request.suggestedFileName);
    QWidget* parent = request.parent ? request.parent : QApplication::activeWindow();
    const std::optional<QString> path = co_await FileDialogs::current().chooseSaveFile(parent, proposed);
    if (!path)
        co_return ReportExportResult{};
    writeWholeFile(*path, request.bytes);
    // A write that throws never gets here, so its folder is not remembered.
    SaveFolder::remember(*path);
    co_return ReportExportResult{true, *path};
}
