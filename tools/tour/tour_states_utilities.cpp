// The tour's states of utility billing: a unit's utilities with their dialogs, the quick meter
// reading and the meter-reading queue.

#include "tour_states.h"

#include "features/utilities/presentation/meter_reading_queue_screen.h"
#include "features/utilities/presentation/unit_utilities_screen.h"
#include "tour_stage.h"

namespace {

UnitUtilitiesScreen* utilities(TourStage& s, const QString& unitLabel, BackendGate::Mode mode = BackendGate::Mode::pass)
{
    const RentalUnit unit = s.unit(unitLabel);
    return requirePage<UnitUtilitiesScreen>(s.push([&] { return std::make_unique<UnitUtilitiesScreen>(unit); }, mode));
}

void queue(TourStage& s, BackendGate::Mode mode = BackendGate::Mode::pass)
{
    s.push([] { return std::make_unique<MeterReadingQueueScreen>(); }, mode);
}

void addUnitUtilities(QList<TourState>& states)
{
    const TourWorkspace one = TourWorkspace::one;
    const TourWorkspace many = TourWorkspace::many;
    const QString main = TourNames::kMainUnit;
    addState(states, "unit-utilities", "none-set-up", many, [](TourStage& s) { utilities(s, TourNames::kVacantUnit); });
    addState(states, "unit-utilities", "one-row", one, [main](TourStage& s) { utilities(s, main); });
    addState(states, "unit-utilities", "many-rows", many, [main](TourStage& s) { utilities(s, main); });
    addState(states, "unit-utilities", "loading", one,
             [main](TourStage& s) { utilities(s, main, BackendGate::Mode::hold); });
    addState(states, "unit-utilities", "load-error", one,
             [main](TourStage& s) { utilities(s, main, BackendGate::Mode::refuse); });

    addState(states, "utility-config", "metered", many,
             [main](TourStage& s) { s.started(utilities(s, main)->setUpOrEditConfig(UtilityType::electricity)); });
    addState(states, "utility-config", "field-errors", many, [](TourStage& s) {
        s.started(utilities(s, TourNames::kVacantUnit)->setUpOrEditConfig(UtilityType::electricity));
        s.type(QStringLiteral("rateField"), QStringLiteral("eight"));
        s.submitDialog();
    });
    addState(states, "utility-bill", "metered", many,
             [main](TourStage& s) { s.started(utilities(s, main)->addBill(UtilityType::electricity)); });
    addState(states, "utility-bill", "field-errors", many, [main](TourStage& s) {
        s.started(utilities(s, main)->addBill(UtilityType::electricity));
        s.type(QStringLiteral("previousReadingField"), QString());
        s.type(QStringLiteral("currentReadingField"), QString());
        s.type(QStringLiteral("rateField"), QStringLiteral("-1"));
        s.submitDialog();
    });
    addState(states, "utility-bill", "fixed", many,
             [main](TourStage& s) { s.started(utilities(s, main)->addBill(UtilityType::water)); });
    addState(states, "quick-reading", "shown", many, [main](TourStage& s) {
        UnitUtilitiesScreen* page = utilities(s, main);
        s.open([page] { page->startQuickReading(UtilityType::electricity); });
    });
    addState(states, "quick-reading", "field-errors", many, [main](TourStage& s) {
        UnitUtilitiesScreen* page = utilities(s, main);
        s.open([page] { page->startQuickReading(UtilityType::electricity); });
        s.type(QStringLiteral("currentReadingField"), QStringLiteral("10"));
        s.press(QStringLiteral("saveButton"));
    });
}

} // namespace

void addUtilityStates(QList<TourState>& states)
{
    addUnitUtilities(states);
    const QList<std::pair<const char*, TourWorkspace>> loaded = {
        {"empty", TourWorkspace::empty},
        {"one-row", TourWorkspace::one},
        {"many-rows", TourWorkspace::many},
    };
    for (const auto& [state, workspace] : loaded)
        addState(states, "meter-queue", state, workspace, [](TourStage& s) { queue(s); });
    addState(states, "meter-queue", "loading", TourWorkspace::one,
             [](TourStage& s) { queue(s, BackendGate::Mode::hold); });
    addState(states, "meter-queue", "load-error", TourWorkspace::one,
             [](TourStage& s) { queue(s, BackendGate::Mode::refuse); });
}
