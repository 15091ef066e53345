#pragma once

#include "platform/ui/app_dialog.h"
#include "platform/ui/completer.h"
#include "production/entities/security_deposit.h"

#include <QCoro/QCoroTask>
#include <QDate>

#include <functional>
#include <optional>

class AppTextField;
class DatePickerField;
class FormErrorLabel;

// Records one movement of a deposit: money received, a deduction (a reason required) or a refund.
// The amount is not checked against the balance; the back end refuses what exceeds it. Closes with
// the stored transaction.
class SecurityDepositTransactionDialog : public AppDialog {
    Q_OBJECT
public:
    // Stores the movement (amount in paise, date, reason or none); throws on failure.
    using Submit = std::function<QCoro::Task<SecurityDepositTransaction>(qint64 amountMinorUnits, QDate transactionDate,
                                                                         std::optional<QString> reason)>;

    SecurityDepositTransactionDialog(SecurityDepositTransactionType type, qint64 balanceMinorUnits, Submit onSubmit,
                                     QWidget* parent = nullptr);

    // Opens the dialog over the window holding `context`; the stored transaction, or none when cancelled.
    static Completer<SecurityDepositTransaction> show(const QWidget* context, qint64 balanceMinorUnits, Submit onSubmit,
                                                      SecurityDepositTransactionType type);

    AppTextField* amountField() const { return m_amount; }
    AppTextField* reasonField() const { return m_reason; }
    DatePickerField* dateField() const { return m_date; }
    QString generalError() const;
    ScopedTask<> submit();

    static constexpr const char* kInvalidAmountMessage = "Enter a valid amount";
    static constexpr const char* kReasonRequiredMessage = "Enter a reason for this deduction";
    static constexpr const char* kFailedMessage = "Something went wrong saving this. Please try again.";

private:
    const SecurityDepositTransactionType m_type;
    Submit m_onSubmit;
    FormErrorLabel* m_generalError;
    AppTextField* m_amount;
    DatePickerField* m_date;
    AppTextField* m_reason;
};
