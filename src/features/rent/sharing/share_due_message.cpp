#include "features/rent/sharing/share_due_message.h"

#include "platform/diagnostics/caught_failure.h"
#include "platform/share/clipboard.h"
#include "platform/share/share_service.h"

#include <QApplication>

QCoro::Task<DueShareOutcome> shareDueMessage(QString text)
{
    bool shared = false;
    try {
        co_await ShareService::current().shareText(QApplication::activeWindow(), text);
        shared = true;
    } catch (...) {
        logCaught("Sharing a due message");
        // Any failure of the share sheet falls back to the clipboard below.
    }
    if (shared) {
        co_return DueShareOutcome::shared;
    }
    Clipboard::setText(text);
    co_return DueShareOutcome::copiedToClipboard;
}
