#include "features/utilities/presentation/meter_reading_queue_screen.h"

#include "app/theme/app_colors.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/icons.h"
#include "core/widgets/linear_progress.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/virtual_row_list.h"
#include "features/utilities/presentation/meter_reading_flow.h"
#include "features/utilities/presentation/utility_submit_handlers.h"
#include "platform/clock/clock.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/ui/pushed_page_frame.h"
#include "production/meter_reading.h"
#include "production/repositories/write_outcome_watch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMaxWidth = 760;

bool isVacant(const RentalUnit& unit)
{
    return unit.occupancy == UnitOccupancyStatus::vacant;
}

AppStatusBadge* badge(AppStatus status, const QString& text = {})
{
    auto* b = new AppStatusBadge(status, text);
    b->setObjectName(QStringLiteral("statusBadge"));
    return b;
}

AppButton* actionButton(const QString& label, AppButtonVariant variant, std::function<void()> action)
{
    auto* button = new AppButton(label, variant);
    button->setObjectName(QStringLiteral("rowAction"));
    button->setAction(std::move(action));
    return button;
}

} // namespace

MeterReadingQueueScreen::MeterReadingQueueScreen(QWidget* parent)
    : Page(parent)
    , m_view(new LoadStateView)
{
    setObjectName(QStringLiteral("meterReadingQueueScreen"));
    m_bar = buildPushedPageFrame(*this, QStringLiteral("Meter Readings"), m_view);
    m_view->setRetryAction([this] { startOnce<&MeterReadingQueueScreen::load>(*this); });
    load();
}

QString MeterReadingQueueScreen::progressText() const
{
    const auto complete = std::count_if(m_entries.cbegin(), m_entries.cend(),
                                        [](const QueueEntry& e) { return e.status == MeterReadingStatus::complete; });
    const auto counted = std::count_if(m_entries.cbegin(), m_entries.cend(),
                                       [](const QueueEntry& e) { return e.status != MeterReadingStatus::vacant; });
    return QStringLiteral("%1 / %2 complete").arg(complete).arg(counted);
}

ScopedTask<> MeterReadingQueueScreen::load()
{
    const int read = m_load.start();
    showState();
    const auto workspaces = m_workspaceRepository.shared();
    const auto units = m_unitRepository.shared();
    const std::shared_ptr<UtilityConfigRepository> configs = m_configRepository.shared();
    const std::shared_ptr<UtilityChargeRepository> charges = m_chargeRepository.shared();
    if (!workspaces || !units || !configs || !charges) {
        m_load.setFailed(QString::fromUtf8(kSignedOutMessage));
        showState();
        co_return;
    }
    try {
        const Workspace workspace = co_await workspaces->getCurrentWorkspace();
        const QList<RentalUnit> unitList = co_await units->getUnits(workspace.id);
        QList<QueueEntry> entries;
        for (const RentalUnit& unit : unitList) {
            std::optional<QueueEntry> entry = co_await entryFor(workspace.id, unit, configs, charges);
            if (entry)
                entries.append(std::move(*entry));
        }
        if (!m_load.isLatest(read))
            co_return;
        m_workspaceId = workspace.id;
        m_entries = std::move(entries);
        m_load.setLoaded();
        showState();
        co_return;
    } catch (...) {
        logCaught("Loading the meter reading queue");
        // The repositories' own sentences are not shown here.
    }
    if (!m_load.isLatest(read))
        co_return;
    m_load.setFailed(QString::fromUtf8(kLoadFailedMessage));
    showState();
}

QCoro::Task<std::optional<MeterReadingQueueScreen::QueueEntry>>
MeterReadingQueueScreen::entryFor(QString workspaceId, RentalUnit unit,
                                  std::shared_ptr<UtilityConfigRepository> configs,
                                  std::shared_ptr<UtilityChargeRepository> charges)
{
    const QList<UtilityConfig> configList = co_await configs->getConfigs(workspaceId, unit.id);
    const auto config = std::find_if(configList.cbegin(), configList.cend(), [](const UtilityConfig& c) {
        return c.utilityType == UtilityType::electricity && c.billingMode == UtilityBillingMode::metered;
    });
    if (config == configList.cend())
        co_return std::nullopt;
    const QList<UtilityCharge> bills = co_await charges->getCharges(workspaceId, unit.id, UtilityType::electricity);
    QueueEntry entry;
    entry.unit = std::move(unit);
    entry.config = *config;
    if (!bills.isEmpty())
        entry.latestCharge = bills.first();
    entry.status = determineMeterReadingStatus(entry.config, entry.latestCharge ? &*entry.latestCharge : nullptr,
                                               Clock::today(), isVacant(entry.unit));
    co_return entry;
}

ScopedTask<bool> MeterReadingQueueScreen::refreshEntry(QString unitId)
{
    const std::shared_ptr<UtilityConfigRepository> configs = m_configRepository.shared();
    const std::shared_ptr<UtilityChargeRepository> charges = m_chargeRepository.shared();
    if (!m_workspaceId || !configs || !charges)
        co_return true;
    const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [&unitId](const QueueEntry& e) { return e.unit.id == unitId; });
    if (found == m_entries.cend())
        co_return true;
    const RentalUnit unit = found->unit; // as loaded, with its occupancy at load time
    std::optional<QueueEntry> refreshed;
    try {
        refreshed = co_await entryFor(*m_workspaceId, unit, configs, charges);
    } catch (...) {
        logCaught("Reading a unit's meter readings");
        co_return false;
    }
    QList<QueueEntry> entries = m_entries;
    const auto at =
        std::find_if(entries.begin(), entries.end(), [&unitId](const QueueEntry& e) { return e.unit.id == unitId; });
    if (at == entries.end())
        co_return true;
    if (refreshed)
        *at = std::move(*refreshed);
    else
        entries.erase(at);
    m_entries = std::move(entries);
    showState();
    co_return true;
}

ScopedTask<> MeterReadingQueueScreen::handleTap(QueueEntry entry)
{
    const std::shared_ptr<UtilityConfigRepository> configs = m_configRepository.shared();
    const std::shared_ptr<UtilityChargeRepository> charges = m_chargeRepository.shared();
    if (!m_workspaceId || !configs || !charges)
        co_return;
    std::optional<QueueEntry> current = std::move(entry);
    while (current) {
        const bool wasReady = current->status == MeterReadingStatus::ready;
        const QString unitId = current->unit.id;
        WriteOutcomeWatch outcome;
        UtilityChargeSubmit onSubmitCharge =
            outcome.watch(utilityChargeSubmitHandler(charges, *m_workspaceId, unitId, current->unit.activeTenancyId,
                                                     current->config.utilityType, current->config.billingMode));
        UtilityConfigSubmit onSubmitConfig = utilityConfigUpdateHandler(configs, current->config.id);
        const MeterReadingFlowResult result = co_await startMeterReadingFlow(
            this, current->unit, current->config, current->latestCharge, isVacant(current->unit),
            std::move(onSubmitCharge), std::move(onSubmitConfig));
        // Left after a lost answer, the bill may be booked: the entry shows what is.
        if (result.charge || outcome.mayHaveWritten()) {
            const bool refreshed = co_await refreshEntry(unitId);
            if (!refreshed)
                co_return;
        }
        if (!wasReady || !result.charge)
            co_return;
        current.reset();
        for (const QueueEntry& next : std::as_const(m_entries)) {
            if (next.status == MeterReadingStatus::ready) {
                current = next;
                break;
            }
        }
    }
}

void MeterReadingQueueScreen::showState()
{
    if (m_load.status() == LoadStatus::loaded && m_entries.isEmpty()) {
        m_view->showEmpty(QStringLiteral("bolt"), QString::fromUtf8(kEmptyMessage));
        return;
    }
    showLoadStatus(*m_view, m_load.status(), m_load.errorText(), [this] { return buildContent(); });
}

QWidget* MeterReadingQueueScreen::buildContent()
{
    auto* column = new MaxWidthColumn(kMaxWidth);
    column->setObjectName(QStringLiteral("queueContent"));
    QVBoxLayout* list = column->columnLayout();
    list->setSpacing(8);

    const auto complete = std::count_if(m_entries.cbegin(), m_entries.cend(),
                                        [](const QueueEntry& e) { return e.status == MeterReadingStatus::complete; });
    const auto counted = std::count_if(m_entries.cbegin(), m_entries.cend(),
                                       [](const QueueEntry& e) { return e.status != MeterReadingStatus::vacant; });
    auto* header = new QLabel(progressText());
    header->setObjectName(QStringLiteral("progressHeader"));
    QFont headerFont = header->font();
    headerFont.setWeight(QFont::DemiBold);
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.15);
    header->setFont(headerFont);
    auto* bar = new LinearProgress(counted == 0 ? 0.0 : double(complete) / double(counted));
    bar->setObjectName(QStringLiteral("progressBar"));
    list->addWidget(header);
    list->addWidget(bar);
    list->addSpacing(8);
    auto* rows = new VirtualRowList;
    rows->setObjectName(QStringLiteral("queueRows"));
    const QList<QueueEntry> entries = m_entries;
    rows->setSpacedRows(
        static_cast<int>(entries.size()), [this, entries](int index) { return buildRow(entries.at(index)); },
        list->spacing());
    list->addWidget(rows);
    list->addStretch(1);
    return column;
}

QWidget* MeterReadingQueueScreen::buildRow(const QueueEntry& entry)
{
    auto* card = new AppCard(nullptr, 16);
    card->setObjectName(QStringLiteral("queueRow"));
    card->setProperty("unitId", entry.unit.id);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* text = new QVBoxLayout;
    text->setSpacing(6);
    auto* label = new QLabel(entry.unit.label);
    label->setObjectName(QStringLiteral("unitLabel"));
    QFont bold = label->font();
    bold.setWeight(QFont::Bold);
    label->setFont(bold);
    text->addWidget(label);
    text->addWidget(buildRowSubtitle(entry), 0, Qt::AlignLeft);
    row->addLayout(text, 1);
    if (QWidget* action = buildRowAction(entry))
        row->addWidget(action, 0, Qt::AlignVCenter);
    card->contentLayout()->addLayout(row);
    return card;
}

QWidget* MeterReadingQueueScreen::buildRowSubtitle(const QueueEntry& entry)
{
    switch (entry.status) {
    case MeterReadingStatus::ready: {
        const qint64 previous =
            entry.latestCharge ? entry.latestCharge->currentReadingMilliUnits.value_or(0) : qint64(0);
        auto* subtitle = new QLabel(QStringLiteral("Previous: ") + formatMilliUnitsToReading(previous));
        subtitle->setObjectName(QStringLiteral("rowSubtitle"));
        subtitle->setProperty("role", "caption");
        return subtitle;
    }
    case MeterReadingStatus::complete:
        return badge(AppStatus::paid, QStringLiteral("COMPLETE"));
    case MeterReadingStatus::setupRequired:
        return badge(AppStatus::dueSoon, QStringLiteral("SETUP REQUIRED"));
    case MeterReadingStatus::advancedRequired:
        return badge(AppStatus::overdue, QStringLiteral("ADVANCED REQUIRED"));
    case MeterReadingStatus::vacant:
        break;
    }
    return badge(AppStatus::vacant);
}

QWidget* MeterReadingQueueScreen::buildRowAction(const QueueEntry& entry)
{
    switch (entry.status) {
    case MeterReadingStatus::ready:
        return actionButton(QStringLiteral("Enter Reading"), AppButtonVariant::primary,
                            [this, entry] { startOnce<&MeterReadingQueueScreen::handleTap>(*this, entry); });
    case MeterReadingStatus::complete: {
        auto* check = new QLabel;
        check->setObjectName(QStringLiteral("completeCheck"));
        check->setPixmap(
            Icons::pixmap(QStringLiteral("check_circle"), color(AppColors::success), 24, devicePixelRatioF()));
        return check;
    }
    case MeterReadingStatus::setupRequired:
        return actionButton(QStringLiteral("Set up"), AppButtonVariant::secondary,
                            [this, entry] { startOnce<&MeterReadingQueueScreen::handleTap>(*this, entry); });
    case MeterReadingStatus::advancedRequired:
        return actionButton(QStringLiteral("Advanced"), AppButtonVariant::secondary,
                            [this, entry] { startOnce<&MeterReadingQueueScreen::handleTap>(*this, entry); });
    case MeterReadingStatus::vacant:
        break;
    }
    return nullptr;
}
