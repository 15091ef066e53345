#include "features/rent/presentation/add_other_charge_dialog.h"

#include "core/utils/number_input.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/form_error_label.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/clock/clock.h"
#include "platform/ui/show_overlay.h"
#include "platform/ui/submit_then_close.h"
#include "production/repositories/other_charge_failure.h"

#include <QVBoxLayout>

AddOtherChargeDialog::AddOtherChargeDialog(Submit onSubmit, QWidget* parent)
    : AppDialog(QStringLiteral("Add other charge"), 360, parent)
    , m_submit(std::move(onSubmit))
    , m_chargeDate(Clock::now())
    , m_formError(new FormErrorLabel)
    , m_description(new AppTextField)
    , m_amount(new AppTextField)
    , m_chargeDateField(new DatePickerField(QStringLiteral("Charge date"), m_chargeDate.date()))
{
    setObjectName(QStringLiteral("addOtherChargeDialog"));
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_description->setHint(QStringLiteral("Description (e.g. Broken window pane)"));
    m_description->setInputAction(InputAction::next);
    m_description->setRule(AppTextField::requiredRule(QString::fromUtf8(kMissingDescriptionMessage)));

    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setHint(QStringLiteral("Amount (₹)"));
    m_amount->setKeyboardKind(KeyboardKind::decimal);
    m_amount->setInputAction(InputAction::done);
    m_amount->setRule([](const QString& text) { return positiveAmountError(text, kInvalidAmountMessage); });

    m_chargeDateField->setObjectName(QStringLiteral("chargeDateField"));
    m_chargeDateField->setOnChanged([this](QDate picked) {
        m_chargeDate = QDateTime(picked, QTime(0, 0));
        m_chargeDateField->setDate(picked);
    });

    contentLayout()->addWidget(m_formError);
    contentLayout()->addWidget(m_description);
    contentLayout()->addWidget(m_amount);
    contentLayout()->addWidget(m_chargeDateField);
    contentLayout()->addStretch(1);

    addCancelAction()->setObjectName(QStringLiteral("cancelButton"));
    m_submitButton = addSubmitAction(QStringLiteral("Add charge"), [this] { submit(); });
    m_submitButton->setObjectName(QStringLiteral("addChargeButton"));
    connect(this, &Overlay::submittingChanged, this, &AddOtherChargeDialog::setBusy);
}

Completer<OtherCharge> AddOtherChargeDialog::show(QWidget* context, Submit submit)
{
    return showOverlayOver<OtherCharge>(context, std::make_unique<AddOtherChargeDialog>(std::move(submit)));
}

void AddOtherChargeDialog::setBusy(bool busy)
{
    m_description->setEnabled(!busy);
    m_amount->setEnabled(!busy);
    m_chargeDateField->setEnabled(!busy);
}

ScopedTask<> AddOtherChargeDialog::submit()
{
    if (isSubmitting()) {
        co_return;
    }
    const QString description = m_description->text().trimmed();
    const std::optional<qint64> amount = parsePositiveHundredths(m_amount->text());
    m_formError->setMessage({});
    if (!AppTextField::checkAll({m_description, m_amount}) || !amount) {
        co_return;
    }
    NewOtherCharge charge;
    charge.description = description;
    charge.amountMinorUnits = *amount;
    charge.chargeDate = m_chargeDate;

    const auto call = [submit = m_submit, charge] { return submit(charge); };
    const QString fallback = QString::fromUtf8(kSaveFailedMessage);
    co_await submitThenClose<OtherChargeFailure>(*this, call, m_formError, fallback);
}
