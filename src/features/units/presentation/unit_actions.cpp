#include "features/units/presentation/unit_actions.h"

#include "features/security_deposits/presentation/unit_security_deposit_screen.h"
#include "features/units/presentation/unit_form_dialog.h"
#include "features/utilities/presentation/meter_reading_flow.h"
#include "features/utilities/presentation/unit_utilities_screen.h"
#include "features/utilities/presentation/utility_submit_handlers.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/ui/archive_after_confirm.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page.h"
#include "production/repositories/request_key.h"
#include "production/repositories/unit_failure.h"
#include "production/repositories/write_outcome_watch.h"

namespace {

// The calls the dialogs make keep the repository until their answer has come back.

QCoro::Task<RentalUnit> createUnitWith(std::shared_ptr<UnitRepository> units, QString workspaceId, QString propertyId,
                                       QString label, qint64 monthlyRent, QString key)
{
    co_return co_await units->createUnit(label, monthlyRent, propertyId, workspaceId, key);
}

QCoro::Task<RentalUnit> updateUnitWith(std::shared_ptr<UnitRepository> units, QString unitId, QString label,
                                       qint64 monthlyRent)
{
    co_return co_await units->updateUnit(unitId, label, monthlyRent);
}

} // namespace

UnitActions::UnitActions(Page& page, QObject* parent)
    : QObject(parent)
    , m_page(page)
{
}

TaskScope& UnitActions::tasks()
{
    return m_page.tasks();
}

ScopedTask<> UnitActions::addUnit(std::optional<QString> workspaceId, QList<Property> properties,
                                  std::optional<Property> preselected)
{
    const std::shared_ptr<UnitRepository> units = m_units.shared();
    if (!workspaceId || !units) {
        co_return;
    }
    const QString workspace = *workspaceId;
    WriteOutcomeWatch outcome;
    UnitFormSubmit submit =
        outcome.watch(UnitFormSubmit([units, workspace, key = newRequestKey()](UnitFormInput input) {
            return createUnitWith(units, workspace, input.propertyId, input.label, input.monthlyRent, key);
        }));
    Completer<RentalUnit> dialog = UnitFormDialog::show(&m_page, submit, properties, std::nullopt, preselected);
    const std::optional<RentalUnit> saved = co_await dialog;
    if (!saved) {
        // Left after a lost answer, the unit may be stored: the list shows what is.
        if (outcome.mayHaveWritten())
            Q_EMIT unitsMayHaveChanged();
        co_return;
    }
    Q_EMIT unitAdded(*saved);
}

ScopedTask<> UnitActions::editUnit(RentalUnit unit, QList<Property> properties)
{
    const std::shared_ptr<UnitRepository> units = m_units.shared();
    if (!units) {
        co_return;
    }
    const QString unitId = unit.id;
    WriteOutcomeWatch outcome;
    const UnitFormSubmit submit = outcome.watch(UnitFormSubmit([units, unitId](UnitFormInput input) {
        return updateUnitWith(units, unitId, input.label, input.monthlyRent);
    }));
    Completer<RentalUnit> dialog = UnitFormDialog::show(&m_page, submit, properties, unit);
    const std::optional<RentalUnit> saved = co_await dialog;
    if (!saved) {
        // Left after a lost answer, the change may be stored: the list shows what is.
        if (outcome.mayHaveWritten())
            Q_EMIT unitsMayHaveChanged();
        co_return;
    }
    Q_EMIT unitSaved(*saved);
}

ScopedTask<> UnitActions::archiveUnit(RentalUnit unit)
{
    const std::shared_ptr<UnitRepository> units = m_units.shared();
    if (!units) {
        co_return;
    }
    if (unit.occupancy == UnitOccupancyStatus::occupied) {
        m_page.showSnackBar(QString::fromUtf8(UnitFailure::kActiveTenancyMessage));
        co_return;
    }
    const QString unitId = unit.id;
    const auto archive = [units, unitId] { return units->archiveUnit(unitId); };
    const QString fallback = QString::fromUtf8(kArchiveFailedMessage);
    const bool archived =
        co_await archiveAfterConfirm<UnitFailure>(m_page, QStringLiteral("unit"), unit.label, archive, fallback);
    if (!archived) {
        co_return;
    }
    Q_EMIT unitArchived(unitId);
}

void UnitActions::openUtilities(const RentalUnit& unit)
{
    Navigator* nav = m_page.navigator();
    if (!nav || !m_page.isShown()) {
        return;
    }
    nav->push<bool>(std::make_unique<UnitUtilitiesScreen>(unit));
}

void UnitActions::openSecurityDeposit(const RentalUnit& unit)
{
    Navigator* nav = m_page.navigator();
    if (!nav || !m_page.isShown()) {
        return;
    }
    nav->push<bool>(std::make_unique<UnitSecurityDepositScreen>(unit));
}

ScopedTask<> UnitActions::startMeterReading(std::optional<QString> workspaceId, RentalUnit unit)
{
    const std::shared_ptr<UtilityConfigRepository> configs = m_utilityConfigs.shared();
    const std::shared_ptr<UtilityChargeRepository> charges = m_utilityCharges.shared();
    if (!workspaceId || !configs || !charges) {
        co_return;
    }
    const QString workspace = *workspaceId;
    std::optional<UtilityConfig> config;
    std::optional<UtilityCharge> latest;
    try {
        const QList<UtilityConfig> found = co_await configs->getConfigs(workspace, unit.id);
        for (const UtilityConfig& candidate : found) {
            if (candidate.utilityType == UtilityType::electricity &&
                candidate.billingMode == UtilityBillingMode::metered) {
                config = candidate;
                break;
            }
        }
        if (!config) {
            m_page.showSnackBar(QString::fromUtf8(kNoMeteredElectricityMessage), QStringLiteral("Utilities"),
                                [this, unit] { openUtilities(unit); });
            co_return;
        }
        const QList<UtilityCharge> bills = co_await charges->getCharges(workspace, unit.id, UtilityType::electricity);
        if (!bills.isEmpty()) {
            latest = bills.first();
        }
    } catch (...) {
        logCaught("Reading before a unit action");
        // The reads before the flow report nothing: the action just ends.
        co_return;
    }
    // The flow's pages and dialogs show their own saving failures; a saved bill changes nothing the
    // page shows.
    WriteOutcomeWatch outcome;
    UtilityChargeSubmit onSubmitCharge = outcome.watch(utilityChargeSubmitHandler(
        charges, workspace, unit.id, unit.activeTenancyId, config->utilityType, config->billingMode));
    UtilityConfigSubmit onSubmitConfig = utilityConfigUpdateHandler(configs, config->id);
    const UtilityConfig chosen = *config;
    const bool vacant = unit.occupancy != UnitOccupancyStatus::occupied;
    MeterReadingFlowResult result;
    try {
        result = co_await startMeterReadingFlow(&m_page, unit, chosen, latest, vacant, std::move(onSubmitCharge),
                                                std::move(onSubmitConfig));
    } catch (...) {
        logCaught("A unit action's flow");
        // Nothing of the page depends on the flow.
    }
    // Left after a lost answer, the bill may be booked: the page shows what is (a next reading of
    // the unit reads its bills afresh).
    if (!result.charge && outcome.mayHaveWritten())
        Q_EMIT unitsMayHaveChanged();
}
