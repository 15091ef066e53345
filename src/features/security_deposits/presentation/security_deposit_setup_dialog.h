#pragma once

#include "platform/ui/app_dialog.h"
#include "platform/ui/completer.h"
#include "production/entities/security_deposit.h"

#include <QCoro/QCoroTask>

#include <functional>

class AppTextField;
class FormErrorLabel;

// "Set up security deposit": the agreed amount in rupees (0 accepted). Closes with the stored
// deposit.
class SecurityDepositSetupDialog : public AppDialog {
    Q_OBJECT
public:
    // Stores the deposit with the agreed amount in paise; throws on failure.
    using Submit = std::function<QCoro::Task<SecurityDeposit>(qint64 agreedAmountMinorUnits)>;

    explicit SecurityDepositSetupDialog(Submit onSubmit, QWidget* parent = nullptr);

    // Opens the dialog over the window holding `context`; the stored deposit, or none when cancelled.
    static Completer<SecurityDeposit> show(const QWidget* context, Submit onSubmit);

    AppTextField* amountField() const { return m_amount; }
    QString generalError() const;
    ScopedTask<> submit();

    static constexpr const char* kInvalidAmountMessage = "Enter a valid agreed deposit amount";
    static constexpr const char* kFailedMessage = "Something went wrong saving this. Please try again.";

private:
    Submit m_onSubmit;
    FormErrorLabel* m_generalError;
    AppTextField* m_amount;
};
