#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// How a payment-due message left the program.
enum class DueShareOutcome {
    shared,            // the share sheet opened and closed, whatever the user chose in it
    copiedToClipboard, // sharing failed; the text is on the clipboard
};

// Hands the message text, unchanged and alone, to the system share sheet; when sharing fails in any
// way, puts the same text on the clipboard instead. An error of the clipboard itself reaches the
// caller.
QCoro::Task<DueShareOutcome> shareDueMessage(QString text);
