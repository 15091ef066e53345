#include "features/utilities/presentation/utility_config_form_dialog.h"

#include "core/utils/number_input.h"
#include "core/widgets/app_switch.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/form_error_label.h"
#include "core/widgets/segmented_control.h"
#include "features/utilities/presentation/utility_type_label.h"
#include "platform/ui/show_overlay.h"
#include "platform/ui/submit_then_close.h"
#include "production/repositories/utility_config_failure.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kUtilityConfigFormContentWidth = 380;
constexpr int kMetered = 0;
constexpr int kFixed = 1;

const char* kRateHint = "Rate per unit (₹)";
const char* kAdditionalFixedHint = "Additional fixed charge (optional, ₹)";
const char* kFixedHint = "Fixed charge per period (₹)";

AppTextField* moneyField(const QString& objectName, const QString& hint, const QString& text)
{
    auto* field = new AppTextField;
    field->setObjectName(objectName);
    field->setHint(hint);
    field->setText(text);
    field->setKeyboardKind(KeyboardKind::decimal);
    return field;
}

} // namespace

UtilityConfigFormDialog::UtilityConfigFormDialog(UtilityType utilityType, std::optional<UtilityConfig> existing,
                                                 UtilityConfigSubmit onSubmit, QDate today, QWidget* parent)
    : AppDialog((existing ? QStringLiteral("Edit ") : QStringLiteral("Set up ")) + utilityTypeLabel(utilityType),
                kUtilityConfigFormContentWidth, parent)
    , m_utilityType(utilityType)
    , m_existing(std::move(existing))
    , m_onSubmit(std::move(onSubmit))
    , m_today(today)
{
    setObjectName(QStringLiteral("utilityConfigFormDialog"));
    const bool fixed = m_existing && m_existing->billingMode == UtilityBillingMode::fixed;

    m_saveError = new FormErrorLabel;

    auto* caption = new QLabel(QStringLiteral("Billing mode"));
    caption->setProperty("role", "caption");
    m_mode = new SegmentedControl({QStringLiteral("Metered"), QStringLiteral("Fixed")}, fixed ? kFixed : kMetered);
    m_mode->setObjectName(QStringLiteral("billingMode"));
    m_mode->setAccessibleName(caption->text());
    m_mode->setOnChanged([this](int) { showMode(); });

    m_meterNumber = new AppTextField;
    m_meterNumber->setObjectName(QStringLiteral("meterNumberField"));
    m_meterNumber->setHint(QStringLiteral("Meter number (optional)"));
    m_meterNumber->setInputAction(InputAction::next);
    if (m_existing && m_existing->meterNumber)
        m_meterNumber->setText(*m_existing->meterNumber);

    m_rate = moneyField(QStringLiteral("rateField"), QString::fromUtf8(kRateHint),
                        m_existing && m_existing->defaultRateMinorUnits
                            ? decimalTextOfHundredths(*m_existing->defaultRateMinorUnits)
                            : QString());
    m_rate->setInputAction(InputAction::next);
    m_rate->setRule([this](const QString& text) {
        return isMetered() ? nonNegativeAmountError(text, "Enter a valid rate") : QString();
    });

    // One text serves as the metered form's additional fixed charge and the fixed form's charge.
    m_fixedCharge = moneyField(QStringLiteral("fixedChargeField"), QString(),
                               m_existing && m_existing->defaultFixedChargeMinorUnits
                                   ? decimalTextOfHundredths(*m_existing->defaultFixedChargeMinorUnits)
                                   : QString());
    m_fixedCharge->setInputAction(InputAction::done);
    // The additional fixed charge of the metered form is optional and never shows an error.
    m_fixedCharge->setRule([this](const QString& text) {
        return isMetered() ? QString() : nonNegativeAmountError(text, "Enter a valid fixed charge");
    });
    m_fixedCharge->setOnSubmit([this] { submit(); });

    m_autoBill = new AppSwitch(QStringLiteral("Auto-bill monthly"),
                               m_existing ? m_existing->autoBillStartDate.has_value() : true);
    m_autoBill->setObjectName(QStringLiteral("autoBillSwitch"));

    QVBoxLayout* column = contentLayout();
    column->addWidget(m_saveError);
    auto* modeBox = new QVBoxLayout;
    modeBox->setSpacing(6);
    modeBox->addWidget(caption);
    modeBox->addWidget(m_mode);
    column->addLayout(modeBox);
    column->addWidget(m_meterNumber);
    column->addWidget(m_rate);
    column->addWidget(m_fixedCharge);
    column->addWidget(m_autoBill);
    column->addStretch(1);

    addCancelAction();
    m_submitButton =
        addSubmitAction(isEdit() ? QStringLiteral("Save changes") : QStringLiteral("Set up"), [this] { submit(); });

    connect(this, &Overlay::submittingChanged, this, [this](bool submitting) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_mode, m_meterNumber, m_rate, m_fixedCharge, m_autoBill})
            w->setEnabled(!submitting);
    });
    showMode();
}

Completer<UtilityConfig> UtilityConfigFormDialog::show(QWidget* context, UtilityType utilityType,
                                                       std::optional<UtilityConfig> existing,
                                                       UtilityConfigSubmit onSubmit)
{
    return showOverlayOver<UtilityConfig>(
        context, std::make_unique<UtilityConfigFormDialog>(utilityType, std::move(existing), std::move(onSubmit)));
}

QString UtilityConfigFormDialog::saveError() const
{
    return m_saveError->text();
}

bool UtilityConfigFormDialog::isMetered() const
{
    return m_mode->selectedIndex() == kMetered;
}

void UtilityConfigFormDialog::showMode()
{
    const bool metered = isMetered();
    m_meterNumber->setVisible(metered);
    m_rate->setVisible(metered);
    m_fixedCharge->setHint(QString::fromUtf8(metered ? kAdditionalFixedHint : kFixedHint));
    m_autoBill->setVisible(!metered);
    // An error shown for the other mode's field goes.
    m_rate->recheck();
    m_fixedCharge->recheck();
}

ScopedTask<> UtilityConfigFormDialog::submit()
{
    if (isSubmitting())
        co_return;
    const bool metered = isMetered();
    const std::optional<double> rate = parseDecimalInput(m_rate->text());
    const std::optional<double> fixedCharge = parseDecimalInput(m_fixedCharge->text());

    m_saveError->setMessage({});
    if (!AppTextField::checkAll({m_rate, m_fixedCharge}) || (metered && !rate) || (!metered && !fixedCharge))
        co_return;
    // The metered form's additional fixed charge shows no error; one beyond the bound is not sent.
    if (metered && exceedsAmountBound(m_fixedCharge->text())) {
        m_saveError->setMessage(QString::fromUtf8(kAmountTooLargeMessage));
        co_return;
    }

    UtilityConfigSettings values;
    values.billingMode = metered ? UtilityBillingMode::metered : UtilityBillingMode::fixed;
    const QString meterNumber = m_meterNumber->text().trimmed();
    if (!meterNumber.isEmpty())
        values.meterNumber = meterNumber; // kept in both modes, even while the field is hidden
    if (metered)
        values.defaultRateMinorUnits = hundredthsOf(*rate);
    if (fixedCharge)
        values.defaultFixedChargeMinorUnits = hundredthsOf(*fixedCharge);
    if (!metered && m_autoBill->isChecked())
        values.autoBillStartDate =
            m_existing && m_existing->autoBillStartDate ? *m_existing->autoBillStartDate : m_today;

    const auto call = [submit = m_onSubmit, values] { return submit(values); };
    const QString fallback = QString::fromUtf8(kGenericFailure);
    co_await submitThenClose<UtilityConfigFailure>(*this, call, m_saveError, fallback);
}
