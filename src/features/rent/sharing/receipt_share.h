#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

// Whether a receipt reached a file: saved, or the user closed the save dialog.
enum class ReceiptDownloadOutcome { saved, cancelled };

struct ReceiptDownloadResult {
    ReceiptDownloadOutcome outcome = ReceiptDownloadOutcome::cancelled;
};

// Saves a receipt's PDF bytes where the user chooses, proposing `suggestedFileName` (cleaned for
// Windows) in the save dialog. A cancelled dialog is `cancelled`, not an error; a file that cannot be
// written throws to the caller.
QCoro::Task<ReceiptDownloadResult> downloadReceiptPdf(QByteArray pdfBytes, QString suggestedFileName);
