#pragma once

#include "core/widgets/page_load_tracker.h"
#include "platform/ui/page.h"
#include "production/entities/property.h"
#include "production/entities/rental_unit.h"
#include "production/entities/tenant.h"
#include "production/repositories/property_repository.h"
#include "production/repositories/tenancy_repository.h"
#include "production/repositories/tenant_repository.h"
#include "production/repositories/unit_repository.h"
#include "production/repositories/utility_charge_repository.h"
#include "production/repositories/utility_config_repository.h"
#include "production/repositories/workspace_repository.h"
#include "production/supabase/lazy_repository.h"

#include <QDate>
#include <QList>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppButton;
class AppCard;
class AppFilterChip;
class AppTextField;
class ErrorStateCard;
class LoadStateView;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class UnitsSummaryStrip;

// The page of the Units destination: the units of the workspace (or of one property, when the user
// came from a property's "View Units") with their tenant, rent and occupancy, narrowed by occupancy
// and a search text. A vacant unit's tap starts a tenancy, an occupied one's shows the tenancy and
// can end it; each unit's menu edits or archives it and opens its utilities, its meter reading and
// its security deposit. A tenancy that holds money to settle is ended through its move-out
// settlement, which the tenancy dialog leads to. Loads when it starts, on "Retry", after a tenancy
// starts, ends or is settled and when the property filter is cleared; adding, editing and archiving
// change the list in place.
class UnitsScreen : public Page {
    Q_OBJECT
public:
    using LoadStatus = PageLoadStatus;
    enum class StatusFilter { all, occupied, vacant };

    explicit UnitsScreen(QWidget* parent = nullptr);
    ~UnitsScreen() override;

    LoadStatus status() const { return m_load.status(); }
    QString errorText() const { return m_load.errorText(); }
    const QList<RentalUnit>& units() const { return m_units; }
    const QList<Property>& properties() const { return m_properties; }
    const QList<Tenant>& tenants() const { return *m_tenants; }
    std::optional<QString> workspaceId() const { return m_workspaceId; }
    std::optional<QString> propertyFilterId() const { return m_propertyFilterId; }
    StatusFilter statusFilter() const { return m_statusFilter; }

    // The loaded property the page is filtered to, or nothing.
    std::optional<Property> propertyFilter() const;
    // The units that pass the status filter and the search text, in list order.
    QList<RentalUnit> filtered() const;

    AppButton* addButton() const { return m_addButton; }
    AppTextField* searchField() const { return m_search; }
    AppFilterChip* statusChip(StatusFilter filter) const;
    QWidget* propertyChip() const { return m_propertyChip; }
    QLabel* propertyChipText() const { return m_propertyChipText; }
    ErrorStateCard* errorCard() const;
    AppCard* noPropertiesCard() const { return m_noProperties; }
    AppCard* emptyUnitsCard() const { return m_emptyUnits; }
    QLabel* emptyUnitsText() const { return m_emptyUnitsText; }
    QWidget* unitsContent() const { return m_content; }
    UnitsSummaryStrip* summaryStrip() const;
    QWidget* unitsList() const { return m_list; }

    // The actions of the page (buttons, rows and menus run them).
    ScopedTask<> load();
    ScopedTask<> addUnit();
    ScopedTask<> tapUnit(RentalUnit unit);
    ScopedTask<> startTenancy(RentalUnit unit);
    ScopedTask<> endTenancy(RentalUnit unit);
    ScopedTask<> editUnit(RentalUnit unit);
    ScopedTask<> archiveUnit(RentalUnit unit);
    void openUtilities(const RentalUnit& unit);
    void openSecurityDeposit(const RentalUnit& unit);
    ScopedTask<> startMeterReading(RentalUnit unit);
    void clearPropertyFilter();
    void setStatusFilter(StatusFilter filter);

    static constexpr const char* kSignedOutMessage = "Sign in to see your units.";
    static constexpr const char* kLoadFailedMessage = "Something went wrong loading your units. Please try again.";
    static constexpr const char* kArchiveFailedMessage = "Could not archive this unit. Please try again.";
    static constexpr const char* kNoMeteredElectricityMessage =
        "Set up metered electricity billing for this unit first.";

private:
    static bool isOccupied(const RentalUnit& unit);
    void showStatus();
    void showUnits();
    void showList();

    // A unit's tenancy (units_tenancy_actions.cpp). The calls the dialogs make keep what they use
    // until their answer has come back.
    static QCoro::Task<void> startTenancyWith(std::shared_ptr<TenancyRepository> tenancies, QString unitId,
                                              QString workspaceId, QDate startDate, qint64 agreedRentMinorUnits,
                                              std::optional<int> dueDay, QString tenantId, QString key);
    // Adds the new tenant to `known`, the page's list of tenants; stored, `key` is made anew for
    // the next tenant.
    static QCoro::Task<Tenant> createTenantWith(std::shared_ptr<TenantRepository> tenants,
                                                std::shared_ptr<QList<Tenant>> known, QString workspaceId,
                                                QString fullName, std::optional<QString> phone,
                                                std::shared_ptr<QString> key);
    // Ends the tenancy unless the back end holds money to settle; that money, or nothing once ended.
    // After an earlier try whose answer was lost (`mayHaveEnded`), a tenancy that try ended on the
    // same day is ended already.
    static QCoro::Task<std::optional<MoneyToSettle>> endTenancyWith(std::shared_ptr<TenancyRepository> tenancies,
                                                                    QString workspaceId, QString tenancyId,
                                                                    QDate endDate, bool mayHaveEnded);
    ScopedTask<> openMoveOutSettlement(RentalUnit unit, Tenancy tenancy, QDate moveOutDate);

    // The unit itself (units_unit_actions.cpp).
    static QCoro::Task<RentalUnit> createUnitWith(std::shared_ptr<UnitRepository> units, QString workspaceId,
                                                  QString propertyId, QString label, qint64 monthlyRent, QString key);
    static QCoro::Task<RentalUnit> updateUnitWith(std::shared_ptr<UnitRepository> units, QString unitId, QString label,
                                                  qint64 monthlyRent);

    PageLoadTracker m_load;
    QList<RentalUnit> m_units;
    QList<Property> m_properties;
    // Shared with the tenancy dialog's callback, which adds the tenants it creates.
    std::shared_ptr<QList<Tenant>> m_tenants = std::make_shared<QList<Tenant>>();
    std::optional<QString> m_workspaceId;
    std::optional<QString> m_propertyFilterId;
    StatusFilter m_statusFilter = StatusFilter::all;

    LazyRepository<WorkspaceRepository> m_workspaceRepository;
    LazyRepository<PropertyRepository> m_propertyRepository;
    LazyRepository<UnitRepository> m_unitRepository;
    LazyRepository<TenantRepository> m_tenantRepository;
    LazyRepository<TenancyRepository> m_tenancyRepository;
    LazyRepository<UtilityConfigRepository> m_utilityConfigRepository;
    LazyRepository<UtilityChargeRepository> m_utilityChargeRepository;

    AppButton* m_addButton;
    LoadStateView* m_view;
    AppCard* m_noProperties;
    AppCard* m_emptyUnits;
    QLabel* m_emptyUnitsText;
    QWidget* m_content;
    QVBoxLayout* m_contentLayout;
    AppTextField* m_search;
    QWidget* m_propertyChip;
    QLabel* m_propertyChipText;
    QList<AppFilterChip*> m_statusChips;
    QPointer<UnitsSummaryStrip> m_strip;
    QPointer<QWidget> m_list;
};
