#include "features/utilities/presentation/utility_charge_form_dialog.h"

#include "core/utils/money_format.h"
#include "core/utils/number_input.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/form_error_label.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "features/utilities/presentation/utility_type_label.h"
#include "platform/ui/show_overlay.h"
#include "platform/ui/submit_then_close.h"
#include "production/meter_reading.h"
#include "production/repositories/utility_charge_failure.h"
#include "production/utility_billing_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kContentWidth = 380;

AppTextField* numberField(const QString& objectName, const QString& hint, const QString& text)
{
    auto* field = new AppTextField;
    field->setObjectName(objectName);
    field->setHint(hint);
    field->setText(text);
    field->setKeyboardKind(KeyboardKind::decimal);
    field->setInputAction(InputAction::next);
    return field;
}

std::optional<qint64> readingOf(const AppTextField* field)
{
    return field ? parseReadingToMilliUnits(field->text()) : std::nullopt;
}

} // namespace

UtilityChargeFormDialog::UtilityChargeFormDialog(UtilityType utilityType, UtilityConfig config,
                                                 std::optional<UtilityCharge> lastCharge, UtilityChargeSubmit onSubmit,
                                                 QDate today, QWidget* parent)
    : AppDialog(QStringLiteral("Add ") + utilityTypeLabel(utilityType) + QStringLiteral(" bill"), kContentWidth, parent)
    , m_config(std::move(config))
    , m_onSubmit(std::move(onSubmit))
{
    setObjectName(QStringLiteral("utilityChargeFormDialog"));
    m_periodStart = nextUtilityBillingPeriodStart(lastCharge ? &*lastCharge : nullptr, today);
    m_periodEnd = utilityBillingPeriodEnd(m_periodStart);

    m_saveError = new FormErrorLabel;

    m_startField = new DatePickerField(QStringLiteral("Period start"), m_periodStart,
                                       [this](QDate date) { pickPeriodStart(date); });
    m_startField->setObjectName(QStringLiteral("periodStartField"));
    m_endField = new DatePickerField(
        QStringLiteral("Period end"), m_periodEnd, [this](QDate date) { pickPeriodEnd(date); }, m_periodStart);
    m_endField->setObjectName(QStringLiteral("periodEndField"));
    auto* dates = new QHBoxLayout;
    dates->setSpacing(12);
    dates->addWidget(m_startField, 1);
    dates->addWidget(m_endField, 1);

    QVBoxLayout* column = contentLayout();
    column->addWidget(m_saveError);
    column->addLayout(dates);

    const QString fixedText = m_config.defaultFixedChargeMinorUnits
                                  ? decimalTextOfHundredths(*m_config.defaultFixedChargeMinorUnits)
                                  : QString();
    if (isMetered()) {
        const QString previousText = lastCharge && lastCharge->currentReadingMilliUnits
                                         ? formatMilliUnitsToReading(*lastCharge->currentReadingMilliUnits)
                                         : QString();
        m_previous =
            numberField(QStringLiteral("previousReadingField"), QStringLiteral("Previous reading"), previousText);
        m_current = numberField(QStringLiteral("currentReadingField"), QStringLiteral("Current reading"), {});
        m_rate = numberField(QStringLiteral("rateField"), QStringLiteral("Rate per unit (₹)"),
                             m_config.defaultRateMinorUnits ? decimalTextOfHundredths(*m_config.defaultRateMinorUnits)
                                                            : QString());
        m_fixedCharge = numberField(QStringLiteral("fixedChargeField"),
                                    QStringLiteral("Additional fixed charge (optional, ₹)"), fixedText);
        m_previous->setRule([](const QString& text) {
            return parseReadingToMilliUnits(text) ? QString() : QStringLiteral("Enter the previous reading");
        });
        m_current->setRule([this](const QString& text) {
            const std::optional<qint64> current = parseReadingToMilliUnits(text);
            const std::optional<qint64> previous = readingOf(m_previous);
            if (!current)
                return QStringLiteral("Enter the current reading");
            return previous && *current < *previous ? QStringLiteral("Cannot be less than the previous reading")
                                                    : QString();
        });
        // The current reading is right or wrong by the previous one too.
        connect(m_previous, &AppTextField::textChanged, m_current, &AppTextField::recheck);
        m_rate->setRule([](const QString& text) { return nonNegativeAmountError(text, "Enter a valid rate"); });
        // The fixed charge is optional here; one beyond the bound is refused all the same.
        m_fixedCharge->setRule([](const QString& text) {
            return exceedsAmountBound(text) ? QString::fromUtf8(kAmountTooLargeMessage) : QString();
        });
        column->addWidget(m_previous);
        column->addWidget(m_current);
        column->addWidget(m_rate);
    } else {
        m_fixedCharge = numberField(QStringLiteral("fixedChargeField"), QStringLiteral("Fixed charge (₹)"), fixedText);
        m_fixedCharge->setRule(
            [](const QString& text) { return nonNegativeAmountError(text, "Enter a valid fixed charge"); });
    }
    m_fixedCharge->setInputAction(InputAction::done);
    m_fixedCharge->setOnSubmit([this] { submit(); });
    column->addWidget(m_fixedCharge);

    m_consumption = new QLabel;
    m_consumption->setObjectName(QStringLiteral("consumptionPreview"));
    m_consumption->setProperty("role", "caption");
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("totalPreview"));
    QFont totalFont = m_total->font();
    totalFont.setWeight(QFont::DemiBold);
    totalFont.setPointSizeF(totalFont.pointSizeF() * 1.15);
    m_total->setFont(totalFont);
    column->addWidget(m_consumption);
    column->addWidget(m_total);
    column->addStretch(1);

    for (AppTextField* field : {m_previous, m_current, m_rate, m_fixedCharge}) {
        if (field)
            field->setOnChanged([this](const QString&) { updatePreview(); });
    }

    addCancelAction();
    m_submitButton = addSubmitAction(QStringLiteral("Add bill"), [this] { submit(); });
    connect(this, &Overlay::submittingChanged, this, [this](bool submitting) {
        for (QWidget* w :
             std::initializer_list<QWidget*>{m_startField, m_endField, m_previous, m_current, m_rate, m_fixedCharge}) {
            if (w)
                w->setEnabled(!submitting);
        }
    });
    updatePreview();
}

Completer<UtilityCharge> UtilityChargeFormDialog::show(QWidget* context, UtilityType utilityType, UtilityConfig config,
                                                       std::optional<UtilityCharge> lastCharge,
                                                       UtilityChargeSubmit onSubmit)
{
    return showOverlayOver<UtilityCharge>(
        context, std::make_unique<UtilityChargeFormDialog>(utilityType, std::move(config), std::move(lastCharge),
                                                           std::move(onSubmit)));
}

bool UtilityChargeFormDialog::isMetered() const
{
    return m_config.billingMode == UtilityBillingMode::metered;
}

QString UtilityChargeFormDialog::consumptionText() const
{
    return m_consumption->isHidden() ? QString() : m_consumption->text();
}

QString UtilityChargeFormDialog::totalText() const
{
    return m_total->isHidden() ? QString() : m_total->text();
}

QString UtilityChargeFormDialog::saveError() const
{
    return m_saveError->text();
}

void UtilityChargeFormDialog::pickPeriodStart(QDate date)
{
    m_periodStart = date;
    if (m_periodEnd < date)
        m_periodEnd = utilityBillingPeriodEnd(date);
    m_startField->setDate(m_periodStart);
    m_endField->setFirstDate(m_periodStart);
    m_endField->setDate(m_periodEnd);
}

void UtilityChargeFormDialog::pickPeriodEnd(QDate date)
{
    m_periodEnd = date;
    m_endField->setDate(m_periodEnd);
}

std::optional<qint64> UtilityChargeFormDialog::previewConsumptionMilliUnits() const
{
    const std::optional<qint64> previous = readingOf(m_previous);
    const std::optional<qint64> current = readingOf(m_current);
    if (!previous || !current || *current < *previous)
        return std::nullopt;
    return *current - *previous;
}

std::optional<qint64> UtilityChargeFormDialog::previewTotal() const
{
    const std::optional<double> fixedCharge = parseDecimalInput(m_fixedCharge->text());
    if (!isMetered())
        return fixedCharge ? std::optional<qint64>(hundredthsOf(*fixedCharge)) : std::nullopt;
    const std::optional<qint64> previous = readingOf(m_previous);
    const std::optional<qint64> current = readingOf(m_current);
    const std::optional<double> rate = parseDecimalInput(m_rate->text());
    if (!previous || !current || !rate || *current < *previous)
        return std::nullopt;
    return calculateMeteredTotalMinorUnits(*current, *previous, hundredthsOf(*rate),
                                           fixedCharge ? std::optional<qint64>(hundredthsOf(*fixedCharge))
                                                       : std::nullopt);
}

void UtilityChargeFormDialog::updatePreview()
{
    const std::optional<qint64> consumption = previewConsumptionMilliUnits();
    m_consumption->setVisible(consumption.has_value());
    if (consumption)
        m_consumption->setText(QStringLiteral("Consumption: ") + formatMilliUnitsToReading(*consumption) +
                               QStringLiteral(" units"));
    const std::optional<qint64> total = previewTotal();
    m_total->setVisible(total.has_value());
    if (total)
        m_total->setText(QStringLiteral("Total: ") + formatRupeesOfPaise(*total));
}

ScopedTask<> UtilityChargeFormDialog::submit()
{
    if (isSubmitting())
        co_return;
    const bool metered = isMetered();
    const std::optional<qint64> previous = readingOf(m_previous);
    const std::optional<qint64> current = readingOf(m_current);
    const std::optional<double> rate = metered ? parseDecimalInput(m_rate->text()) : std::nullopt;
    const std::optional<double> fixedCharge = parseDecimalInput(m_fixedCharge->text());

    m_saveError->setMessage({});
    const bool valid =
        metered ? AppTextField::checkAll({m_previous, m_current, m_rate, m_fixedCharge}) : m_fixedCharge->check();
    if (!valid || (metered && (!previous || !current || !rate)) || (!metered && !fixedCharge))
        co_return;
    const std::optional<qint64> total = previewTotal();
    if (!total)
        co_return;
    // Each input within the bound can still make a total beyond it.
    if (*total > kMaxAmountMinorUnits) {
        m_saveError->setMessage(QString::fromUtf8(kAmountTooLargeMessage));
        co_return;
    }

    UtilityBillFigures values;
    values.periodStart = m_periodStart;
    values.periodEnd = m_periodEnd;
    if (metered) {
        values.previousReadingMilliUnits = previous;
        values.currentReadingMilliUnits = current;
        values.rateMinorUnits = hundredthsOf(*rate);
    }
    if (fixedCharge)
        values.fixedChargeMinorUnits = hundredthsOf(*fixedCharge);
    values.totalAmountMinorUnits = *total;

    const auto call = [submit = m_onSubmit, values] { return submit(values); };
    const QString fallback = QString::fromUtf8(kGenericFailure);
    co_await submitThenClose<UtilityChargeFailure>(*this, call, m_saveError, fallback);
}
