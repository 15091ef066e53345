#include "features/rent/presentation/tenant_credit_refund_dialog.h"

#include "core/utils/money_format.h"
#include "core/utils/number_input.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/form_error_label.h"
#include "platform/ui/show_overlay.h"
#include "platform/ui/submit_then_close.h"
#include "production/repositories/tenant_credit_failure.h"

#include <QLabel>
#include <QLineEdit>
#include <QUuid>
#include <QVBoxLayout>

TenantCreditRefundDialog::TenantCreditRefundDialog(qint64 remainingMinorUnits, Submit onSubmit, QWidget* parent)
    : AppDialog(QStringLiteral("Refund tenant credit"), 400, parent)
    , m_remainingMinorUnits(remainingMinorUnits)
    , m_onSubmit(std::move(onSubmit))
    , m_generalError(new FormErrorLabel)
    , m_amount(new AppTextField)
    , m_note(new AppTextField)
{
    setObjectName(QStringLiteral("tenantCreditRefundDialog"));
    auto* remaining = new QLabel(QStringLiteral("Remaining balance: ") + formatRupeesWithPaise(remainingMinorUnits));
    remaining->setObjectName(QStringLiteral("refundRemaining"));

    m_amount->setObjectName(QStringLiteral("refundAmountField"));
    m_amount->setHint(QStringLiteral("Amount (₹)"));
    m_amount->setKeyboardKind(KeyboardKind::decimal);
    m_amount->setInputAction(InputAction::next);
    // Paise against paise: the whole remaining balance, to the paisa, can be refunded.
    m_amount->setRule([this](const QString& text) {
        const std::optional<qint64> amount = parsePositiveHundredths(text);
        if (!amount)
            return refusedAmountMessage(text, kInvalidAmountMessage);
        return *amount > m_remainingMinorUnits ? QString::fromUtf8(kTooMuchMessage) : QString();
    });
    m_amount->setOnSubmit([this] { m_note->lineEdit()->setFocus(); });
    m_note->setObjectName(QStringLiteral("refundNoteField"));
    m_note->setHint(QStringLiteral("Note (optional)"));
    m_note->setInputAction(InputAction::done);
    m_note->setOnSubmit([this] { submit(); });
    const auto renewKey = [this](const QString&) { m_refundKey = QUuid::createUuid().toString(QUuid::WithoutBraces); };
    renewKey({});
    m_amount->setOnChanged(renewKey);
    m_note->setOnChanged(renewKey);

    contentLayout()->addWidget(remaining);
    contentLayout()->addWidget(m_generalError);
    contentLayout()->addWidget(m_amount);
    contentLayout()->addWidget(m_note);
    addCancelAction();
    addSubmitAction(QStringLiteral("Refund"), [this] { submit(); });
    connect(this, &Overlay::submittingChanged, this, [this](bool submitting) {
        m_amount->setEnabled(!submitting);
        m_note->setEnabled(!submitting);
    });
}

Completer<bool> TenantCreditRefundDialog::show(const QWidget* context, Submit onSubmit, qint64 remainingMinorUnits)
{
    return showOverlayOver<bool>(context,
                                 std::make_unique<TenantCreditRefundDialog>(remainingMinorUnits, std::move(onSubmit)));
}

QString TenantCreditRefundDialog::generalError() const
{
    return m_generalError->message();
}

ScopedTask<> TenantCreditRefundDialog::submit()
{
    if (isSubmitting())
        co_return;
    const std::optional<qint64> amountMinorUnits = parsePositiveHundredths(m_amount->text());
    m_generalError->setMessage({});
    if (!m_amount->check() || !amountMinorUnits)
        co_return;

    const qint64 amount = *amountMinorUnits;
    const QString trimmedNote = m_note->text().trimmed();
    const std::optional<QString> note = trimmedNote.isEmpty() ? std::nullopt : std::optional<QString>(trimmedNote);
    const QString refundKey = m_refundKey;
    const auto call = [submit = m_onSubmit, amount, note, refundKey] { return submit(amount, note, refundKey); };
    const QString fallback = QString::fromUtf8(kFailedMessage);
    co_await submitThenClose<TenantCreditFailure>(*this, call, m_generalError, fallback);
}
