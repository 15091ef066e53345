#pragma once

#include "platform/ui/scoped_task.h"
#include "production/entities/property.h"
#include "production/entities/rental_unit.h"
#include "production/repositories/unit_repository.h"
#include "production/repositories/utility_charge_repository.h"
#include "production/repositories/utility_config_repository.h"
#include "production/supabase/lazy_repository.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class Page;

// What a unit's menu does, with the dialogs and pages it opens over the units page and in that page's
// scope: adding, editing and archiving the unit, its utilities, a meter reading and its security
// deposit. Tells the page through its signals what became of the list: a unit added, saved or
// archived, or, after an answer lost once the back end may have done the work, that the list is to
// be read again. Nothing happens without the workspace the page has loaded.
class UnitActions : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kArchiveFailedMessage = "Could not archive this unit. Please try again.";
    static constexpr const char* kNoMeteredElectricityMessage =
        "Set up metered electricity billing for this unit first.";

    explicit UnitActions(Page& page, QObject* parent = nullptr);

    TaskScope& tasks();

    // `properties` are those the dialog offers; `preselected`, the one it starts on.
    ScopedTask<> addUnit(std::optional<QString> workspaceId, QList<Property> properties,
                         std::optional<Property> preselected);
    ScopedTask<> editUnit(RentalUnit unit, QList<Property> properties);
    ScopedTask<> archiveUnit(RentalUnit unit);
    void openUtilities(const RentalUnit& unit);
    void openSecurityDeposit(const RentalUnit& unit);
    ScopedTask<> startMeterReading(std::optional<QString> workspaceId, RentalUnit unit);

Q_SIGNALS:
    void unitAdded(const RentalUnit& unit);
    void unitSaved(const RentalUnit& unit);
    void unitArchived(const QString& unitId);
    void unitsMayHaveChanged();

private:
    Page& m_page;
    LazyRepository<UnitRepository> m_units;
    LazyRepository<UtilityConfigRepository> m_utilityConfigs;
    LazyRepository<UtilityChargeRepository> m_utilityCharges;
};
