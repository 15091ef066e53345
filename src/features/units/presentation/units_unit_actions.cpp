#include "features/units/presentation/units_screen.h"

#include "core/utils/record_list_edits.h"
#include "features/security_deposits/presentation/unit_security_deposit_screen.h"
#include "features/units/presentation/unit_form_dialog.h"
#include "features/utilities/presentation/meter_reading_flow.h"
#include "features/utilities/presentation/unit_utilities_screen.h"
#include "features/utilities/presentation/utility_submit_handlers.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/ui/archive_after_confirm.h"
#include "platform/ui/navigator.h"
#include "production/repositories/request_key.h"
#include "production/repositories/unit_failure.h"
#include "production/repositories/write_outcome_watch.h"

// The unit itself: adding, editing and archiving it, and what its menu opens (utilities, a meter
// reading, the security deposit).

ScopedTask<> UnitsScreen::addUnit()
{
    const std::shared_ptr<UnitRepository> units = m_unitRepository.shared();
    if (!m_workspaceId || !units) {
        co_return;
    }
    const QString workspaceId = *m_workspaceId;
    WriteOutcomeWatch outcome;
    UnitFormSubmit submit =
        outcome.watch(UnitFormSubmit([units, workspaceId, key = newRequestKey()](UnitFormInput input) {
            return createUnitWith(units, workspaceId, input.propertyId, input.label, input.monthlyRent, key);
        }));
    Completer<RentalUnit> dialog = UnitFormDialog::show(this, submit, m_properties, std::nullopt, propertyFilter());
    const std::optional<RentalUnit> saved = co_await dialog;
    if (!saved) {
        // Left after a lost answer, the unit may be stored: the list shows what is.
        if (outcome.mayHaveWritten())
            load();
        co_return;
    }
    m_units.append(*saved);
    showStatus();
}

QCoro::Task<RentalUnit> UnitsScreen::createUnitWith(std::shared_ptr<UnitRepository> units, QString workspaceId,
                                                    QString propertyId, QString label, qint64 monthlyRent, QString key)
{
    co_return co_await units->createUnit(label, monthlyRent, propertyId, workspaceId, key);
}

ScopedTask<> UnitsScreen::editUnit(RentalUnit unit)
{
    const std::shared_ptr<UnitRepository> units = m_unitRepository.shared();
    if (!units) {
        co_return;
    }
    const QString unitId = unit.id;
    WriteOutcomeWatch outcome;
    const UnitFormSubmit submit = outcome.watch(UnitFormSubmit([units, unitId](UnitFormInput input) {
        return updateUnitWith(units, unitId, input.label, input.monthlyRent);
    }));
    Completer<RentalUnit> dialog = UnitFormDialog::show(this, submit, m_properties, unit);
    const std::optional<RentalUnit> saved = co_await dialog;
    if (!saved) {
        // Left after a lost answer, the change may be stored: the list shows what is.
        if (outcome.mayHaveWritten())
            load();
        co_return;
    }
    replaceRecord(m_units, *saved);
    showStatus();
}

QCoro::Task<RentalUnit> UnitsScreen::updateUnitWith(std::shared_ptr<UnitRepository> units, QString unitId,
                                                    QString label, qint64 monthlyRent)
{
    co_return co_await units->updateUnit(unitId, label, monthlyRent);
}

ScopedTask<> UnitsScreen::archiveUnit(RentalUnit unit)
{
    const std::shared_ptr<UnitRepository> units = m_unitRepository.shared();
    if (!units) {
        co_return;
    }
    if (isOccupied(unit)) {
        showSnackBar(QString::fromUtf8(UnitFailure::kActiveTenancyMessage));
        co_return;
    }
    const QString unitId = unit.id;
    const auto archive = [units, unitId] { return units->archiveUnit(unitId); };
    const QString fallback = QString::fromUtf8(kArchiveFailedMessage);
    const bool archived =
        co_await archiveAfterConfirm<UnitFailure>(*this, QStringLiteral("unit"), unit.label, archive, fallback);
    if (!archived) {
        co_return;
    }
    removeRecord(m_units, unitId);
    showStatus();
}

void UnitsScreen::openUtilities(const RentalUnit& unit)
{
    Navigator* nav = navigator();
    if (!nav || !isShown()) {
        return;
    }
    nav->push<bool>(std::make_unique<UnitUtilitiesScreen>(unit));
}

void UnitsScreen::openSecurityDeposit(const RentalUnit& unit)
{
    Navigator* nav = navigator();
    if (!nav || !isShown()) {
        return;
    }
    nav->push<bool>(std::make_unique<UnitSecurityDepositScreen>(unit));
}

ScopedTask<> UnitsScreen::startMeterReading(RentalUnit unit)
{
    const std::shared_ptr<UtilityConfigRepository> configs = m_utilityConfigRepository.shared();
    const std::shared_ptr<UtilityChargeRepository> charges = m_utilityChargeRepository.shared();
    if (!m_workspaceId || !configs || !charges) {
        co_return;
    }
    const QString workspaceId = *m_workspaceId;
    std::optional<UtilityConfig> config;
    std::optional<UtilityCharge> latest;
    try {
        const QList<UtilityConfig> found = co_await configs->getConfigs(workspaceId, unit.id);
        for (const UtilityConfig& candidate : found) {
            if (candidate.utilityType == UtilityType::electricity &&
                candidate.billingMode == UtilityBillingMode::metered) {
                config = candidate;
                break;
            }
        }
        if (!config) {
            showSnackBar(QString::fromUtf8(kNoMeteredElectricityMessage), QStringLiteral("Utilities"),
                         [this, unit] { openUtilities(unit); });
            co_return;
        }
        const QList<UtilityCharge> bills = co_await charges->getCharges(workspaceId, unit.id, UtilityType::electricity);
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
        charges, workspaceId, unit.id, unit.activeTenancyId, config->utilityType, config->billingMode));
    UtilityConfigSubmit onSubmitConfig = utilityConfigUpdateHandler(configs, config->id);
    const UtilityConfig chosen = *config;
    const bool vacant = !isOccupied(unit);
    MeterReadingFlowResult result;
    try {
        result = co_await startMeterReadingFlow(this, unit, chosen, latest, vacant, std::move(onSubmitCharge),
                                                std::move(onSubmitConfig));
    } catch (...) {
        logCaught("A unit action's flow");
        // Nothing of the page depends on the flow.
    }
    // Left after a lost answer, the bill may be booked: the page shows what is (a next reading of
    // the unit reads its bills afresh).
    if (!result.charge && outcome.mayHaveWritten())
        load();
}
