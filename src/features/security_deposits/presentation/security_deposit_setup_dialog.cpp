#include "features/security_deposits/presentation/security_deposit_setup_dialog.h"

#include "core/utils/number_input.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/form_error_label.h"
#include "platform/ui/show_overlay.h"
#include "platform/ui/submit_then_close.h"
#include "production/repositories/security_deposit_failure.h"

#include <QVBoxLayout>

SecurityDepositSetupDialog::SecurityDepositSetupDialog(Submit onSubmit, QWidget* parent)
    : AppDialog(QStringLiteral("Set up security deposit"), 360, parent)
    , m_onSubmit(std::move(onSubmit))
    , m_generalError(new FormErrorLabel)
    , m_amount(new AppTextField)
{
    setObjectName(QStringLiteral("securityDepositSetupDialog"));
    m_amount->setObjectName(QStringLiteral("agreedAmountField"));
    m_amount->setHint(QStringLiteral("Agreed deposit amount (₹)"));
    m_amount->setKeyboardKind(KeyboardKind::decimal);
    m_amount->setRule([](const QString& text) { return nonNegativeAmountError(text, kInvalidAmountMessage); });
    m_amount->setOnSubmit([this] { submit(); });
    contentLayout()->addWidget(m_generalError);
    contentLayout()->addWidget(m_amount);
    addCancelAction();
    addSubmitAction(QStringLiteral("Create"), [this] { submit(); });
    connect(this, &Overlay::submittingChanged, m_amount,
            [this](bool submitting) { m_amount->setEnabled(!submitting); });
}

Completer<SecurityDeposit> SecurityDepositSetupDialog::show(const QWidget* context, Submit onSubmit)
{
    return showOverlayOver<SecurityDeposit>(context, std::make_unique<SecurityDepositSetupDialog>(std::move(onSubmit)));
}

QString SecurityDepositSetupDialog::generalError() const
{
    return m_generalError->message();
}

ScopedTask<> SecurityDepositSetupDialog::submit()
{
    if (isSubmitting())
        co_return;
    const std::optional<qint64> amountMinorUnits = parseNonNegativeHundredths(m_amount->text());
    m_generalError->setMessage({});
    if (!m_amount->check() || !amountMinorUnits)
        co_return;
    const qint64 amount = *amountMinorUnits;
    const auto call = [submit = m_onSubmit, amount] { return submit(amount); };
    const QString fallback = QString::fromUtf8(kFailedMessage);
    co_await submitThenClose<SecurityDepositFailure>(*this, call, m_generalError, fallback);
}
