#pragma once

#include "core/widgets/page_load_tracker.h"
#include "platform/ui/page.h"
#include "production/entities/rental_unit.h"
#include "production/entities/utility.h"
#include "production/meter_reading_status.h"
#include "production/repositories/unit_repository.h"
#include "production/repositories/utility_charge_repository.h"
#include "production/repositories/utility_config_repository.h"
#include "production/repositories/workspace_repository.h"
#include "production/supabase/lazy_repository.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppBar;
class LoadStateView;

// "Meter Readings": every unit of the workspace with metered electricity set up, whether this
// period's reading is still to be taken, and a walk through them: after a quick reading is saved
// for one unit the page goes straight on to the next unit ready for one. Every reading goes
// through the meter-reading flow. Pushed by the dashboard; takes nothing and returns nothing.
class MeterReadingQueueScreen : public Page {
    Q_OBJECT
public:
    using LoadStatus = PageLoadStatus;

    // One unit of the queue.
    struct QueueEntry {
        RentalUnit unit;
        UtilityConfig config; // the unit's first metered electricity configuration
        std::optional<UtilityCharge> latestCharge;
        MeterReadingStatus status = MeterReadingStatus::advancedRequired;
    };

    explicit MeterReadingQueueScreen(QWidget* parent = nullptr);

    LoadStatus loadStatus() const { return m_load.status(); }
    QString errorText() const { return m_load.errorText(); }
    const QList<QueueEntry>& entries() const { return m_entries; }
    AppBar* appBar() const { return m_bar; }
    LoadStateView* loadView() const { return m_view; }
    // "3 / 5 complete" as the header shows it.
    QString progressText() const;

    // Loads the queue; also the action of "Retry".
    ScopedTask<> load();
    // Runs the flow for an entry and walks on to the next ready one after a saved quick reading.
    ScopedTask<> handleTap(QueueEntry entry);

    static constexpr const char* kSignedOutMessage = "Sign in to see meter readings.";
    static constexpr const char* kLoadFailedMessage = "Something went wrong loading meter readings. Please try again.";
    static constexpr const char* kEmptyMessage = "No units have metered electricity set up yet. Set one up from "
                                                 "a unit's Utilities screen to see it here.";

private:
    // The entry of one unit, or none; it keeps the repositories it reads through.
    static QCoro::Task<std::optional<QueueEntry>> entryFor(QString workspaceId, RentalUnit unit,
                                                           std::shared_ptr<UtilityConfigRepository> configs,
                                                           std::shared_ptr<UtilityChargeRepository> charges);
    // Recomputes one unit's entry; false when that failed (the entry keeps its former state).
    ScopedTask<bool> refreshEntry(QString unitId);
    void showState();
    QWidget* buildContent();
    QWidget* buildRow(const QueueEntry& entry);
    QWidget* buildRowSubtitle(const QueueEntry& entry);
    QWidget* buildRowAction(const QueueEntry& entry);

    PageLoadTracker m_load;
    std::optional<QString> m_workspaceId;
    QList<QueueEntry> m_entries;

    LazyRepository<WorkspaceRepository> m_workspaceRepository;
    LazyRepository<UnitRepository> m_unitRepository;
    LazyRepository<UtilityConfigRepository> m_configRepository;
    LazyRepository<UtilityChargeRepository> m_chargeRepository;

    AppBar* m_bar;
    LoadStateView* m_view;
};
