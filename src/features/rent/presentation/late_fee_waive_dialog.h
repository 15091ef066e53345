#pragma once

#include "platform/ui/app_dialog.h"
#include "platform/ui/completer.h"

class AppTextField;

// "Waive this late fee": asks for the reason and returns it exactly as typed;
// the opener waives the fee itself.
class LateFeeWaiveDialog : public AppDialog {
    Q_OBJECT
public:
    explicit LateFeeWaiveDialog(QWidget* parent = nullptr);

    // Opens the dialog over the window of `context`: the reason as typed
    // (untrimmed, possibly empty) on "Waive", none on "Cancel" or dismissal.
    static Completer<QString> show(QWidget* context);

    AppTextField* reasonField() const { return m_reason; }
    AppButton* waiveButton() const { return m_waive; }

private:
    AppTextField* m_reason;
    AppButton* m_waive;
};
