#include "features/utilities/presentation/unit_utilities_screen.h"

#include "core/utils/money_format.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_section_header.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/text_button.h"
#include "core/widgets/virtual_row_list.h"
#include "features/utilities/presentation/quick_meter_reading_screen.h"
#include "features/utilities/presentation/utility_charge_form_dialog.h"
#include "features/utilities/presentation/utility_config_form_dialog.h"
#include "features/utilities/presentation/utility_submit_handlers.h"
#include "features/utilities/presentation/utility_type_label.h"
#include "features/utilities/presentation/widgets/utility_charge_row.h"
#include "platform/clock/clock.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/ui/navigator.h"
#include "platform/ui/pushed_page_frame.h"
#include "production/meter_reading_status.h"
#include "production/repositories/utility_charge_failure.h"
#include "production/repositories/utility_config_failure.h"
#include "production/repositories/write_outcome_watch.h"
#include "production/utility_billing_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kUnitUtilitiesMaxWidth = 760;
const UtilityType kTypes[] = {UtilityType::electricity, UtilityType::water};

QString sectionName(UtilityType type)
{
    return type == UtilityType::water ? QStringLiteral("waterSection") : QStringLiteral("electricitySection");
}

QLabel* mutedText(const QString& text, const QString& objectName)
{
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setProperty("role", "caption");
    label->setWordWrap(true);
    return label;
}

} // namespace

UnitUtilitiesScreen::UnitUtilitiesScreen(RentalUnit unit, QWidget* parent)
    : Page(parent)
    , m_unit(std::move(unit))
    , m_view(new LoadStateView)
{
    setObjectName(QStringLiteral("unitUtilitiesScreen"));
    m_bar = buildPushedPageFrame(*this, m_unit.label + QStringLiteral(" · Utilities"), m_view);
    m_view->setRetryAction([this] { startOnce<&UnitUtilitiesScreen::load>(*this); });
    load();
}

std::optional<UtilityConfig> UnitUtilitiesScreen::configFor(UtilityType type) const
{
    const auto found = m_configs.constFind(type);
    if (found == m_configs.constEnd())
        return std::nullopt;
    return *found;
}

ScopedTask<> UnitUtilitiesScreen::load()
{
    const int read = m_load.start();
    showState();
    const auto workspaces = m_workspaceRepository.shared();
    const auto configs = m_configRepository.shared();
    const auto charges = m_chargeRepository.shared();
    if (!workspaces || !configs || !charges) {
        m_load.setFailed(QString::fromUtf8(kSignedOutMessage));
        showState();
        co_return;
    }
    const QString unitId = m_unit.id;
    QString error;
    try {
        const Workspace workspace = co_await workspaces->getCurrentWorkspace();
        const QList<UtilityConfig> configList = co_await configs->getConfigs(workspace.id, unitId);
        const QList<UtilityCharge> chargeList = co_await charges->getCharges(workspace.id, unitId);
        if (!m_load.isLatest(read))
            co_return;
        m_workspaceId = workspace.id;
        m_configs.clear();
        for (const UtilityConfig& config : configList)
            m_configs.insert(config.utilityType, config); // a later one of the same type wins
        m_charges.clear();
        for (UtilityType type : kTypes)
            m_charges.insert(type, {});
        for (const UtilityCharge& charge : chargeList)
            m_charges[charge.utilityType].append(charge);
        m_load.setLoaded();
        showState();
        co_return;
    } catch (const UtilityConfigFailure& failure) {
        logCaught("Loading a unit's utilities");
        error = failure.message();
    } catch (const UtilityChargeFailure& failure) {
        logCaught("Loading a unit's utilities");
        error = failure.message();
    } catch (...) {
        logCaught("Loading a unit's utilities");
        error = QString::fromUtf8(kLoadFailedMessage);
    }
    if (!m_load.isLatest(read))
        co_return;
    m_load.setFailed(error);
    showState();
}

void UnitUtilitiesScreen::showState()
{
    showLoadStatus(*m_view, m_load.status(), m_load.errorText(), [this] { return buildContent(); });
}

QWidget* UnitUtilitiesScreen::buildContent()
{
    auto* column = new MaxWidthColumn(kUnitUtilitiesMaxWidth);
    column->setObjectName(QStringLiteral("utilitiesContent"));
    for (UtilityType type : kTypes)
        column->columnLayout()->addWidget(buildSection(type));
    column->columnLayout()->addStretch(1);
    return column;
}

QWidget* UnitUtilitiesScreen::buildSection(UtilityType type)
{
    auto* card = new AppCard(nullptr, 20);
    card->setObjectName(sectionName(type));
    QVBoxLayout* body = card->contentLayout();
    body->setSpacing(12);
    const std::optional<UtilityConfig> config = configFor(type);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new AppSectionHeader(utilityTypeLabel(type)), 1);
    if (config) {
        auto* edit = new TextButton(QStringLiteral("Edit"));
        edit->setObjectName(QStringLiteral("editConfigButton"));
        connect(edit, &QPushButton::clicked, this,
                [this, type] { startOnce<&UnitUtilitiesScreen::setUpOrEditConfig>(*this, type); });
        titleRow->addWidget(edit);
    }
    body->addLayout(titleRow);

    if (!config) {
        body->addWidget(mutedText(QStringLiteral("Not set up yet."), QStringLiteral("notSetUpText")));
        auto* setUp = new AppButton(QStringLiteral("Set up ") + utilityTypeLabel(type));
        setUp->setObjectName(QStringLiteral("setUpButton"));
        setUp->setSymbol(QStringLiteral("add"));
        setUp->setAction([this, type] { startOnce<&UnitUtilitiesScreen::setUpOrEditConfig>(*this, type); });
        body->addWidget(setUp, 0, Qt::AlignLeft);
        return card;
    }

    body->addWidget(mutedText(configSummary(*config), QStringLiteral("configSummary")));
    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    if (config->billingMode == UtilityBillingMode::metered) {
        auto* quick = new AppButton(QStringLiteral("Quick reading"));
        quick->setObjectName(QStringLiteral("quickReadingButton"));
        quick->setSymbol(QStringLiteral("speed"));
        quick->setAction([this, type] { startOnce<&UnitUtilitiesScreen::startQuickReading>(*this, type); });
        actions->addWidget(quick);
    }
    auto* add = new AppButton(QStringLiteral("Add bill"));
    add->setObjectName(QStringLiteral("addBillButton"));
    add->setSymbol(QStringLiteral("add"));
    add->setAction([this, type] { startOnce<&UnitUtilitiesScreen::addBill>(*this, type); });
    actions->addWidget(add);
    actions->addStretch(1);
    body->addLayout(actions);

    const QList<UtilityCharge> bills = chargesFor(type);
    if (bills.isEmpty()) {
        body->addWidget(mutedText(QStringLiteral("No bills recorded yet."), QStringLiteral("noBillsText")));
        return card;
    }
    auto* rows = new VirtualRowList;
    rows->setObjectName(QStringLiteral("billRows"));
    rows->setRows(static_cast<int>(bills.size()), [bills](int index) { return new UtilityChargeRow(bills.at(index)); });
    body->addWidget(rows);
    return card;
}

QString UnitUtilitiesScreen::configSummary(const UtilityConfig& config)
{
    if (config.billingMode == UtilityBillingMode::metered) {
        QString summary = QStringLiteral("Metered · ");
        summary += config.defaultRateMinorUnits
                       ? formatRupeesWithPaise(*config.defaultRateMinorUnits) + QStringLiteral("/unit")
                       : QStringLiteral("no default rate");
        if (config.meterNumber)
            summary += QStringLiteral(" · ") + *config.meterNumber;
        return summary;
    }
    if (!config.defaultFixedChargeMinorUnits)
        return QStringLiteral("Fixed charge");
    return QStringLiteral("Fixed ") + formatRupeesOfPaise(*config.defaultFixedChargeMinorUnits) +
           QStringLiteral("/period");
}

UtilityChargeSubmit UnitUtilitiesScreen::submitHandlerFor(UtilityType type, const UtilityConfig& config)
{
    std::shared_ptr<UtilityChargeRepository> charges = m_chargeRepository.shared();
    if (!charges || !m_workspaceId)
        return {};
    return utilityChargeSubmitHandler(std::move(charges), *m_workspaceId, m_unit.id, m_unit.activeTenancyId, type,
                                      config.billingMode);
}

void UnitUtilitiesScreen::putLatest(UtilityType type, const UtilityCharge& charge)
{
    m_charges[type].prepend(charge);
    showState();
}

ScopedTask<> UnitUtilitiesScreen::setUpOrEditConfig(UtilityType type)
{
    const std::shared_ptr<UtilityConfigRepository> configs = m_configRepository.shared();
    if (!m_workspaceId || !configs)
        co_return;
    const std::optional<UtilityConfig> existing = configFor(type);
    WriteOutcomeWatch outcome;
    UtilityConfigSubmit onSubmit =
        outcome.watch(existing ? utilityConfigUpdateHandler(configs, existing->id)
                               : utilityConfigCreateHandler(configs, *m_workspaceId, m_unit.id, type));
    const std::optional<UtilityConfig> saved =
        co_await UtilityConfigFormDialog::show(this, type, existing, std::move(onSubmit));
    if (!saved) {
        // Left after a lost answer, the configuration may be stored: the page shows what is.
        if (outcome.mayHaveWritten())
            load();
        co_return;
    }
    m_configs.insert(type, *saved);
    showState();
}

ScopedTask<> UnitUtilitiesScreen::addBill(UtilityType type)
{
    const std::optional<UtilityConfig> config = configFor(type);
    if (!m_workspaceId || !m_chargeRepository.shared() || !config)
        co_return;
    const QList<UtilityCharge> bills = chargesFor(type);
    const std::optional<UtilityCharge> latest =
        bills.isEmpty() ? std::nullopt : std::optional<UtilityCharge>(bills.first());
    WriteOutcomeWatch outcome;
    UtilityChargeSubmit onSubmit = outcome.watch(submitHandlerFor(type, *config));
    const std::optional<UtilityCharge> saved =
        co_await UtilityChargeFormDialog::show(this, type, *config, latest, std::move(onSubmit));
    if (!saved) {
        // Left after a lost answer, the bill may be booked: the page shows what is.
        if (outcome.mayHaveWritten())
            load();
        co_return;
    }
    putLatest(type, *saved);
}

ScopedTask<> UnitUtilitiesScreen::startQuickReading(UtilityType type)
{
    const std::optional<UtilityConfig> config = configFor(type);
    if (!m_workspaceId || !m_chargeRepository.shared() || !config)
        co_return;
    const QList<UtilityCharge> bills = chargesFor(type);
    const UtilityCharge* latest = bills.isEmpty() ? nullptr : &bills.first();
    // The unit's occupancy plays no part here: a vacant unit is read too, its bill without a tenancy.
    switch (determineMeterReadingStatus(*config, latest, Clock::today())) {
    case MeterReadingStatus::ready: {
        Navigator* navigator = Navigator::of(this);
        if (!navigator)
            co_return;
        WriteOutcomeWatch outcome;
        auto quickReading = std::make_unique<QuickMeterReadingScreen>(m_unit, type, *config, *latest,
                                                                      outcome.watch(submitHandlerFor(type, *config)));
        const std::optional<UtilityCharge> saved = co_await navigator->push<UtilityCharge>(std::move(quickReading));
        if (!saved) {
            if (outcome.mayHaveWritten())
                load();
            co_return;
        }
        putLatest(type, *saved);
        break;
    }
    case MeterReadingStatus::complete:
        showQuickReadingNotice(QStringLiteral("This period is already billed."));
        break;
    case MeterReadingStatus::setupRequired:
        showQuickReadingNotice(QStringLiteral("Set the meter number once to enable Quick Meter Reading."),
                               QStringLiteral("Set up"),
                               [this, type] { startOnce<&UnitUtilitiesScreen::setUpOrEditConfig>(*this, type); });
        break;
    case MeterReadingStatus::advancedRequired:
        if (!isNextUtilityBillingPeriodCurrent(latest, Clock::today()))
            showQuickReadingNotice(QStringLiteral(
                "An earlier billing period is missing. Use the advanced form below to record it first."));
        co_await addBill(type);
        break;
    case MeterReadingStatus::vacant:
        break;
    }
}

void UnitUtilitiesScreen::showQuickReadingNotice(const QString& text, const QString& actionLabel,
                                                 std::function<void()> onAction)
{
    if (actionLabel.isEmpty())
        showSnackBar(text);
    else
        showSnackBar(text, actionLabel, std::move(onAction));
}
