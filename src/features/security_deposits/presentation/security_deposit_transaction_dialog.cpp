#include "features/security_deposits/presentation/security_deposit_transaction_dialog.h"

#include "core/utils/money_format.h"
#include "core/utils/number_input.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/form_error_label.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/clock/clock.h"
#include "platform/ui/show_overlay.h"
#include "platform/ui/submit_then_close.h"
#include "production/repositories/security_deposit_failure.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

struct TypeTexts {
    const char* title;
    const char* action;
    bool showsBalance;
    const char* reasonLabel;
};

TypeTexts textsFor(SecurityDepositTransactionType type)
{
    switch (type) {
    case SecurityDepositTransactionType::received:
        return {"Record money received", "Record received", false, "Reason (optional)"};
    case SecurityDepositTransactionType::deduction:
        return {"Record a deduction", "Record deduction", true, "Reason (required)"};
    case SecurityDepositTransactionType::refund:
        break;
    }
    return {"Record a refund", "Record refund", true, "Reason (optional)"};
}

} // namespace

SecurityDepositTransactionDialog::SecurityDepositTransactionDialog(SecurityDepositTransactionType type,
                                                                   qint64 balanceMinorUnits, Submit onSubmit,
                                                                   QWidget* parent)
    : AppDialog(QString::fromUtf8(textsFor(type).title), 380, parent)
    , m_type(type)
    , m_onSubmit(std::move(onSubmit))
    , m_generalError(new FormErrorLabel)
    , m_amount(new AppTextField)
    , m_date(new DatePickerField(QStringLiteral("Date"), Clock::today()))
    , m_reason(new AppTextField)
{
    const TypeTexts texts = textsFor(type);
    setObjectName(QStringLiteral("securityDepositTransactionDialog"));
    contentLayout()->addWidget(m_generalError);
    if (texts.showsBalance) {
        auto* balance =
            new QLabel(QStringLiteral("Current refundable balance: ") + formatRupeesWithPaise(balanceMinorUnits));
        balance->setObjectName(QStringLiteral("balanceLine"));
        contentLayout()->addWidget(balance);
    }
    m_amount->setObjectName(QStringLiteral("transactionAmountField"));
    m_amount->setHint(QStringLiteral("Amount (₹)"));
    m_amount->setKeyboardKind(KeyboardKind::decimal);
    m_amount->setInputAction(InputAction::next);
    m_amount->setRule([](const QString& text) { return positiveAmountError(text, kInvalidAmountMessage); });
    m_date->setObjectName(QStringLiteral("transactionDateField"));
    m_date->setOnChanged([this](QDate picked) { m_date->setDate(picked); });
    m_reason->setObjectName(QStringLiteral("transactionReasonField"));
    m_reason->setHint(QString::fromUtf8(texts.reasonLabel));
    m_reason->setOnSubmit([this] { submit(); });
    if (type == SecurityDepositTransactionType::deduction)
        m_reason->setRule(AppTextField::requiredRule(QString::fromUtf8(kReasonRequiredMessage)));
    contentLayout()->addWidget(m_amount);
    contentLayout()->addWidget(m_date);
    contentLayout()->addWidget(m_reason);
    addCancelAction();
    addSubmitAction(QString::fromUtf8(texts.action), [this] { submit(); });
    connect(this, &Overlay::submittingChanged, this, [this](bool submitting) {
        m_amount->setEnabled(!submitting);
        m_date->setEnabled(!submitting);
        m_reason->setEnabled(!submitting);
    });
}

Completer<SecurityDepositTransaction> SecurityDepositTransactionDialog::show(const QWidget* context,
                                                                             qint64 balanceMinorUnits, Submit onSubmit,
                                                                             SecurityDepositTransactionType type)
{
    return showOverlayOver<SecurityDepositTransaction>(
        context, std::make_unique<SecurityDepositTransactionDialog>(type, balanceMinorUnits, std::move(onSubmit)));
}

QString SecurityDepositTransactionDialog::generalError() const
{
    return m_generalError->message();
}

ScopedTask<> SecurityDepositTransactionDialog::submit()
{
    if (isSubmitting())
        co_return;
    const std::optional<qint64> amountMinorUnits = parsePositiveHundredths(m_amount->text());
    const QString reason = m_reason->text().trimmed();
    m_generalError->setMessage({});
    if (!AppTextField::checkAll({m_amount, m_reason}) || !amountMinorUnits)
        co_return;

    const qint64 amount = *amountMinorUnits;
    const QDate date = m_date->date();
    const std::optional<QString> givenReason = reason.isEmpty() ? std::nullopt : std::optional<QString>(reason);
    const auto call = [submit = m_onSubmit, amount, date, givenReason] { return submit(amount, date, givenReason); };
    const QString fallback = QString::fromUtf8(kFailedMessage);
    co_await submitThenClose<SecurityDepositFailure>(*this, call, m_generalError, fallback);
}
