#pragma once

#include "core/widgets/page_load_tracker.h"
#include "features/utilities/presentation/utility_charge_submission.h"
#include "platform/ui/page.h"
#include "production/entities/rental_unit.h"
#include "production/entities/utility.h"
#include "production/repositories/utility_charge_repository.h"
#include "production/repositories/utility_config_repository.h"
#include "production/repositories/workspace_repository.h"
#include "production/supabase/lazy_repository.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

class AppBar;
class LoadStateView;

// One unit's electricity and water: each utility's configuration (or a prompt to set it up), the
// quick reading and the full bill form, and the utility's bills. Pushed by the units page for a
// unit; it fetches the current workspace itself and keeps its lists up to date after each dialog
// without reloading. It returns nothing.
class UnitUtilitiesScreen : public Page {
    Q_OBJECT
public:
    using LoadStatus = PageLoadStatus;

    explicit UnitUtilitiesScreen(RentalUnit unit, QWidget* parent = nullptr);

    const RentalUnit& unit() const { return m_unit; }
    LoadStatus loadStatus() const { return m_load.status(); }
    QString errorText() const { return m_load.errorText(); }
    std::optional<UtilityConfig> configFor(UtilityType type) const;
    QList<UtilityCharge> chargesFor(UtilityType type) const { return m_charges.value(type); }
    AppBar* appBar() const { return m_bar; }
    LoadStateView* loadView() const { return m_view; }

    // Loads everything; also the action of "Retry".
    ScopedTask<> load();

    // The actions of a utility's section.
    ScopedTask<> setUpOrEditConfig(UtilityType type);
    ScopedTask<> addBill(UtilityType type);
    ScopedTask<> startQuickReading(UtilityType type);

    // The summary line of a configuration.
    static QString configSummary(const UtilityConfig& config);

    static constexpr const char* kSignedOutMessage = "Sign in to see utilities.";
    static constexpr const char* kLoadFailedMessage = "Something went wrong loading utilities. Please try again.";

private:
    void showState();
    QWidget* buildContent();
    QWidget* buildSection(UtilityType type);
    UtilityChargeSubmit submitHandlerFor(UtilityType type, const UtilityConfig& config);
    void showQuickReadingNotice(const QString& text, const QString& actionLabel = {},
                                std::function<void()> onAction = {});
    void putLatest(UtilityType type, const UtilityCharge& charge);

    RentalUnit m_unit;
    PageLoadTracker m_load;
    std::optional<QString> m_workspaceId;
    QMap<UtilityType, UtilityConfig> m_configs;
    QMap<UtilityType, QList<UtilityCharge>> m_charges;

    LazyRepository<WorkspaceRepository> m_workspaceRepository;
    LazyRepository<UtilityConfigRepository> m_configRepository;
    LazyRepository<UtilityChargeRepository> m_chargeRepository;

    AppBar* m_bar;
    LoadStateView* m_view;
};
