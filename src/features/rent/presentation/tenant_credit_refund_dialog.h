#pragma once

#include "platform/ui/app_dialog.h"
#include "platform/ui/completer.h"

#include <QCoro/QCoroTask>
#include <QtGlobal>

#include <functional>
#include <optional>

class AppTextField;
class FormErrorLabel;

// "Refund tenant credit": the amount (rupees with decimals, at most what remains) and an optional
// note. Closes with true once the refund is recorded. Every try of the same values carries the same
// refund key, so a refund booked although its answer was lost is not booked twice.
class TenantCreditRefundDialog : public AppDialog {
    Q_OBJECT
public:
    // Records the refund (amount in paise, the note or none, the key of these values); throws on
    // failure.
    using Submit =
        std::function<QCoro::Task<void>(qint64 amountMinorUnits, std::optional<QString> note, QString refundKey)>;

    TenantCreditRefundDialog(qint64 remainingMinorUnits, Submit onSubmit, QWidget* parent = nullptr);

    // Opens the dialog over the window holding `context`; true when a refund was recorded.
    static Completer<bool> show(const QWidget* context, Submit onSubmit, qint64 remainingMinorUnits);

    AppTextField* amountField() const { return m_amount; }
    AppTextField* noteField() const { return m_note; }
    QString generalError() const;
    // The key of the values as they stand; a change of either field makes a new one.
    QString refundKey() const { return m_refundKey; }
    ScopedTask<> submit();

    static constexpr const char* kInvalidAmountMessage = "Enter a valid amount";
    static constexpr const char* kTooMuchMessage = "That's more than this credit's remaining balance.";
    static constexpr const char* kFailedMessage = "Something went wrong recording this refund. Please try again.";

private:
    const qint64 m_remainingMinorUnits;
    Submit m_onSubmit;
    QString m_refundKey;
    FormErrorLabel* m_generalError;
    AppTextField* m_amount;
    AppTextField* m_note;
};
