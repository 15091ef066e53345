#include "features/utilities/presentation/quick_meter_reading_screen.h"

#include "core/utils/money_format.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/divider.h"
#include "core/widgets/form_error_label.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/text_button.h"
#include "features/utilities/presentation/utility_charge_form_dialog.h"
#include "features/utilities/presentation/utility_type_label.h"
#include "platform/clock/clock.h"
#include "platform/ui/pushed_page_frame.h"
#include "platform/ui/show_overlay.h"
#include "platform/ui/submit_then_close.h"
#include "production/meter_reading.h"
#include "production/repositories/utility_charge_failure.h"
#include "production/utility_billing_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int kQuickMeterReadingMaxWidth = 420;
const char* kNone = "—";

QLabel* caption(const QString& text)
{
    auto* label = new QLabel(text);
    label->setProperty("role", "caption");
    return label;
}

// A preview row: the label at the left, the value at the right.
QLabel* previewRow(QVBoxLayout* column, const QString& label, const QString& objectName, bool emphasize)
{
    auto* row = new QHBoxLayout;
    auto* name = new QLabel(label);
    auto* value = new QLabel;
    value->setObjectName(objectName);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (emphasize) {
        QFont f = value->font();
        f.setWeight(QFont::Bold);
        f.setPointSizeF(f.pointSizeF() * 1.3);
        value->setFont(f);
        QFont n = name->font();
        n.setWeight(QFont::DemiBold);
        n.setPointSizeF(n.pointSizeF() * 1.1);
        name->setFont(n);
    } else {
        name->setProperty("role", "caption");
    }
    row->addWidget(name, 1);
    row->addWidget(value);
    column->addLayout(row);
    return value;
}

} // namespace

QuickMeterReadingScreen::QuickMeterReadingScreen(RentalUnit unit, UtilityType utilityType, UtilityConfig config,
                                                 UtilityCharge lastCharge, UtilityChargeSubmit onSubmit,
                                                 QWidget* parent)
    : Page(parent)
    , m_unit(std::move(unit))
    , m_utilityType(utilityType)
    , m_config(std::move(config))
    , m_lastCharge(std::move(lastCharge))
    , m_onSubmit(std::move(onSubmit))
{
    setObjectName(QStringLiteral("quickMeterReadingScreen"));
    m_periodStart = nextUtilityBillingPeriodStart(&m_lastCharge, Clock::today());
    m_periodEnd = utilityBillingPeriodEnd(m_periodStart);

    auto* body = new MaxWidthColumn(kQuickMeterReadingMaxWidth);
    QVBoxLayout* column = body->columnLayout();

    auto* unitLabel = new QLabel(m_unit.label);
    unitLabel->setObjectName(QStringLiteral("unitLabel"));
    QFont unitFont = unitLabel->font();
    unitFont.setWeight(QFont::DemiBold);
    unitFont.setPointSizeF(unitFont.pointSizeF() * 1.3);
    unitLabel->setFont(unitFont);
    unitLabel->setWordWrap(true);
    column->addWidget(unitLabel);

    m_saveError = new FormErrorLabel;
    column->addWidget(m_saveError);

    auto* previousCard = new AppCard;
    previousCard->contentLayout()->setSpacing(4);
    previousCard->contentLayout()->addWidget(caption(QStringLiteral("Previous reading")));
    m_previous = new QLabel(formatMilliUnitsToReading(previousReadingMilliUnits()));
    m_previous->setObjectName(QStringLiteral("previousReading"));
    QFont large = m_previous->font();
    large.setPointSizeF(24);
    large.setWeight(QFont::DemiBold);
    m_previous->setFont(large);
    previousCard->contentLayout()->addWidget(m_previous);
    column->addWidget(previousCard);

    auto* readingBox = new QVBoxLayout;
    readingBox->setSpacing(6);
    readingBox->addWidget(caption(QStringLiteral("Current reading")));
    m_reading = new AppTextField;
    m_reading->setObjectName(QStringLiteral("currentReadingField"));
    m_reading->setHint(QStringLiteral("e.g. ") + formatMilliUnitsToReading(previousReadingMilliUnits()));
    m_reading->setKeyboardKind(KeyboardKind::decimal);
    m_reading->setInputAction(InputAction::done);
    QFont readingFont = m_reading->lineEdit()->font();
    readingFont.setPointSizeF(32);
    m_reading->lineEdit()->setFont(readingFont);
    m_reading->setRule([this](const QString& text) {
        const std::optional<qint64> current = parseReadingToMilliUnits(text);
        if (!current)
            return QStringLiteral("Enter the current reading");
        return *current < previousReadingMilliUnits() ? QStringLiteral("Cannot be less than the previous reading")
                                                      : QString();
    });
    m_reading->setOnChanged([this](const QString&) { updatePreview(); });
    m_reading->setOnSubmit([this] { startOnce<&QuickMeterReadingScreen::submit>(*this); });
    readingBox->addWidget(m_reading);
    column->addLayout(readingBox);

    auto* preview = new QVBoxLayout;
    preview->setSpacing(10);
    m_consumption = previewRow(preview, QStringLiteral("Consumption"), QStringLiteral("consumptionValue"), false);
    m_rate = previewRow(preview, QStringLiteral("Rate"), QStringLiteral("rateValue"), false);
    if (m_config.defaultFixedChargeMinorUnits) {
        m_fixedCharge =
            previewRow(preview, QStringLiteral("Additional fixed charge"), QStringLiteral("fixedChargeValue"), false);
        m_fixedCharge->setText(formatRupeesWithPaise(*m_config.defaultFixedChargeMinorUnits));
    }
    preview->addWidget(new Divider);
    m_amount = previewRow(preview, QStringLiteral("Amount"), QStringLiteral("amountValue"), true);
    m_rate->setText(m_config.defaultRateMinorUnits
                        ? formatRupeesWithPaise(*m_config.defaultRateMinorUnits) + QStringLiteral("/unit")
                        : QString::fromUtf8(kNone));
    column->addLayout(preview);

    m_save = new AppButton(QStringLiteral("Save"));
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setFullWidth(true);
    m_save->setAction([this] { startOnce<&QuickMeterReadingScreen::submit>(*this); });
    column->addWidget(m_save);
    m_cancel = new TextButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!isSubmitting())
            dismiss();
    });
    connect(this, &Route::submittingChanged, this, &QuickMeterReadingScreen::showSaving);
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    column->addStretch(1);

    m_bar = buildPushedPageFrame(*this, utilityTypeLabel(utilityType) + QStringLiteral(" · Quick reading"), body);
    updatePreview();
}

QString QuickMeterReadingScreen::previousReadingText() const
{
    return m_previous->text();
}

QString QuickMeterReadingScreen::consumptionText() const
{
    return m_consumption->text();
}

QString QuickMeterReadingScreen::rateText() const
{
    return m_rate->text();
}

QString QuickMeterReadingScreen::fixedChargeText() const
{
    return m_fixedCharge ? m_fixedCharge->text() : QString();
}

QString QuickMeterReadingScreen::amountText() const
{
    return m_amount->text();
}

QString QuickMeterReadingScreen::saveError() const
{
    return m_saveError->text();
}

qint64 QuickMeterReadingScreen::previousReadingMilliUnits() const
{
    // The page is opened only for a latest bill with a current reading.
    return m_lastCharge.currentReadingMilliUnits.value_or(0);
}

std::optional<qint64> QuickMeterReadingScreen::currentReadingMilliUnits() const
{
    return parseReadingToMilliUnits(m_reading->text());
}

std::optional<qint64> QuickMeterReadingScreen::consumptionMilliUnits() const
{
    const std::optional<qint64> current = currentReadingMilliUnits();
    if (!current || *current < previousReadingMilliUnits())
        return std::nullopt;
    return *current - previousReadingMilliUnits();
}

std::optional<qint64> QuickMeterReadingScreen::previewTotal() const
{
    const std::optional<qint64> current = currentReadingMilliUnits();
    // Without a default rate there is nothing to bill the consumption at.
    if (!current || *current < previousReadingMilliUnits() || !m_config.defaultRateMinorUnits)
        return std::nullopt;
    return calculateMeteredTotalMinorUnits(*current, previousReadingMilliUnits(), *m_config.defaultRateMinorUnits,
                                           m_config.defaultFixedChargeMinorUnits);
}

void QuickMeterReadingScreen::updatePreview()
{
    const std::optional<qint64> consumption = consumptionMilliUnits();
    m_consumption->setText(consumption ? formatMilliUnitsToReading(*consumption) + QStringLiteral(" units")
                                       : QString::fromUtf8(kNone));
    const std::optional<qint64> total = previewTotal();
    m_amount->setText(total ? formatRupeesWithPaise(*total) : QString::fromUtf8(kNone));
}

void QuickMeterReadingScreen::showSaving(bool saving)
{
    m_save->setBusy(saving);
    m_reading->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
}

ScopedTask<> QuickMeterReadingScreen::submit()
{
    if (isSubmitting())
        co_return;
    const std::optional<qint64> current = currentReadingMilliUnits();
    m_saveError->setMessage({});
    if (!m_reading->check() || !current)
        co_return;
    if (!m_config.defaultRateMinorUnits) {
        co_await recordInFullForm();
        co_return;
    }
    const std::optional<qint64> total = previewTotal();
    if (!total)
        co_return;

    UtilityBillFigures values;
    values.periodStart = m_periodStart;
    values.periodEnd = m_periodEnd;
    values.previousReadingMilliUnits = previousReadingMilliUnits();
    values.currentReadingMilliUnits = current;
    values.rateMinorUnits = m_config.defaultRateMinorUnits;
    values.fixedChargeMinorUnits = m_config.defaultFixedChargeMinorUnits;
    values.totalAmountMinorUnits = *total;

    const auto call = [submit = m_onSubmit, values] { return submit(values); };
    const QString fallback = QString::fromUtf8(kGenericFailure);
    co_await submitThenClose<UtilityChargeFailure>(*this, call, m_saveError, fallback);
}

ScopedTask<> QuickMeterReadingScreen::recordInFullForm()
{
    m_saveError->setMessage(QString::fromUtf8(kNoRateMessage));
    auto form = std::make_unique<UtilityChargeFormDialog>(m_utilityType, m_config, m_lastCharge, m_onSubmit);
    form->currentReadingField()->setText(m_reading->text());
    Completer<UtilityCharge> recorded = showOverlayOver<UtilityCharge>(this, std::move(form));
    std::optional<UtilityCharge> saved = co_await recorded;
    if (saved)
        closeWith(std::move(*saved));
}
