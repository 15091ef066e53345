#pragma once

#include "platform/ui/bottom_sheet.h"
#include "platform/ui/completer.h"

#include <QtGlobal>

class AppButton;
class QLabel;
class QPushButton;

enum class PaymentSuccessAction { viewReceipt, done };

// The confirmation after a payment was recorded: "Payment received — " and the amount with paise,
// "View Receipt" and "Done".
class PaymentSuccessSheet : public BottomSheet {
    Q_OBJECT
public:
    explicit PaymentSuccessSheet(qint64 amountMinorUnits, QWidget* parent = nullptr);

    // Opens the sheet over the window of `context`: the action chosen, or none when it was dismissed.
    static Completer<PaymentSuccessAction> show(QWidget* context, qint64 amountMinorUnits);

    QString message() const;
    AppButton* viewReceiptButton() const { return m_viewReceipt; }
    QPushButton* doneButton() const { return m_done; }

private:
    QLabel* m_message;
    AppButton* m_viewReceipt;
    QPushButton* m_done;
};
