#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

// Whether a receipt reached a file: saved, or the user closed the save dialog.
enum class ReceiptDownloadOutcome { saved, cancelled };

struct ReceiptDownloadResult {
    ReceiptDownloadOutcome outcome = ReceiptDownloadOutcome::cancelled;
};
