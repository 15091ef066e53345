// The tour's states of the close-out pages: move-out settlement, closed tenancies that still owe,
// tenant credits and a credit's detail, and a unit's security deposit.

#include "tour_states.h"

#include "features/rent/presentation/closed_tenancies_with_balance_screen.h"
#include "features/rent/presentation/move_out_settlement_screen.h"
#include "features/rent/presentation/tenant_credit_detail_screen.h"
#include "features/rent/presentation/tenant_credits_screen.h"
#include "features/security_deposits/presentation/unit_security_deposit_screen.h"
#include "tour_stage.h"

namespace {

const QList<std::pair<const char*, BackendGate::Mode>> kLoadModes = {
    {"loading", BackendGate::Mode::hold},
    {"load-error", BackendGate::Mode::refuse},
};

void moveOut(TourStage& s, BackendGate::Mode mode = BackendGate::Mode::pass,
             const QString& tenantName = TourNames::kMainTenant)
{
    const Tenant tenant = s.tenant(tenantName);
    const QString workspaceId = s.account().workspaceId;
    s.push([&] { return std::make_unique<MoveOutSettlementScreen>(workspaceId, tenant); }, mode);
}

void addMoveOut(QList<TourState>& states)
{
    addState(states, "move-out", "one-row", TourWorkspace::one, [](TourStage& s) { moveOut(s); });
    addState(states, "move-out", "many-rows", TourWorkspace::many, [](TourStage& s) { moveOut(s); });
    addState(states, "move-out", "adjusting", TourWorkspace::many, [](TourStage& s) {
        moveOut(s);
        s.press(QStringLiteral("adjustButton"));
    });
    addState(states, "move-out", "field-errors", TourWorkspace::many, [](TourStage& s) {
        moveOut(s);
        s.press(QStringLiteral("adjustButton"));
        s.type(QStringLiteral("allocationField:") + QLatin1String(MoveOutSettlementScreen::kCurrentCycleKey),
               QStringLiteral("1,452.50"));
    });
    // This period's rent paid in full: the days after the move-out come back as a credit.
    addState(states, "move-out", "credit", TourWorkspace::many,
             [](TourStage& s) { moveOut(s, BackendGate::Mode::pass, QStringLiteral("Vikram Shah")); });
    // Rent owed and no deposit to take it from.
    addState(states, "move-out", "tenant-owes", TourWorkspace::many,
             [](TourStage& s) { moveOut(s, BackendGate::Mode::pass, QStringLiteral("Meena Iyer")); });
    // A date the back end refuses (before the tenancy started): the date field stays, the refusal
    // under it.
    addState(states, "move-out", "date-refused", TourWorkspace::one, [](TourStage& s) {
        moveOut(s);
        auto* page = qobject_cast<MoveOutSettlementScreen*>(s.topRoute());
        page->pickMoveOutDate(s.tenancyOf(TourNames::kMainTenant).startDate.addDays(-3));
        s.settle();
    });
    for (const auto& [state, mode] : kLoadModes)
        addState(states, "move-out", state, TourWorkspace::one, [mode](TourStage& s) { moveOut(s, mode); });
    addState(states, "settle-confirm", "shown", TourWorkspace::many, [](TourStage& s) {
        moveOut(s);
        s.press(QStringLiteral("confirmSettlementButton"));
    });
}

// A page of the workspace pushed with the workspace's id.
template <class P>
void pushWithWorkspace(TourStage& s, BackendGate::Mode mode = BackendGate::Mode::pass)
{
    const QString workspaceId = s.account().workspaceId;
    s.push([&] { return std::make_unique<P>(workspaceId); }, mode);
}

template <class P>
void addListStates(QList<TourState>& states, const char* page)
{
    const QList<std::pair<const char*, TourWorkspace>> loaded = {
        {"empty", TourWorkspace::empty},
        {"one-row", TourWorkspace::closedOne},
        {"many-rows", TourWorkspace::many},
    };
    for (const auto& [state, workspace] : loaded)
        addState(states, page, state, workspace, [](TourStage& s) { pushWithWorkspace<P>(s); });
    for (const auto& [state, mode] : kLoadModes)
        addState(states, page, state, TourWorkspace::one, [mode](TourStage& s) { pushWithWorkspace<P>(s, mode); });
}

void creditDetail(TourStage& s, const QString& tenantName, BackendGate::Mode mode = BackendGate::Mode::pass)
{
    const Tenancy tenancy = s.tenancyOf(tenantName);
    const RentalUnit unit = s.unitOf(tenancy);
    const QString workspaceId = s.account().workspaceId;
    s.push(
        [&] {
            return std::make_unique<TenantCreditDetailScreen>(workspaceId, tenancy.id, tenantName, unit.propertyName,
                                                              unit.label);
        },
        mode);
}

void addCredits(QList<TourState>& states)
{
    addListStates<TenantCreditsScreen>(states, "tenant-credits");
    const TourWorkspace many = TourWorkspace::many;
    addState(states, "tenant-credit", "active", many, [](TourStage& s) { creditDetail(s, TourNames::kCreditTenant); });
    addState(states, "tenant-credit", "refunded-in-part", many,
             [](TourStage& s) { creditDetail(s, QStringLiteral("Manoj Tiwari")); });
    for (const auto& [state, mode] : kLoadModes)
        addState(states, "tenant-credit", state, many,
                 [mode](TourStage& s) { creditDetail(s, TourNames::kCreditTenant, mode); });
    addState(states, "credit-refund", "field-errors", many, [](TourStage& s) {
        creditDetail(s, TourNames::kCreditTenant);
        s.press(QStringLiteral("refundButton"));
        s.type(QStringLiteral("refundAmountField"), QStringLiteral("99999999"));
        s.submitDialog();
    });
}

void deposit(TourStage& s, const QString& unitLabel, BackendGate::Mode mode = BackendGate::Mode::pass)
{
    const RentalUnit unit = s.unit(unitLabel);
    s.push([&] { return std::make_unique<UnitSecurityDepositScreen>(unit); }, mode);
}

void addDeposit(QList<TourState>& states)
{
    const TourWorkspace many = TourWorkspace::many;
    addState(states, "security-deposit", "none-yet", many, [](TourStage& s) { deposit(s, QStringLiteral("A-102")); });
    addState(states, "security-deposit", "one-row", TourWorkspace::one,
             [](TourStage& s) { deposit(s, TourNames::kMainUnit); });
    addState(states, "security-deposit", "many-rows", many, [](TourStage& s) { deposit(s, TourNames::kMainUnit); });
    addState(states, "security-deposit", "vacant", many, [](TourStage& s) { deposit(s, TourNames::kVacantUnit); });
    for (const auto& [state, mode] : kLoadModes)
        addState(states, "security-deposit", state, TourWorkspace::one,
                 [mode](TourStage& s) { deposit(s, TourNames::kMainUnit, mode); });
    addState(states, "deposit-setup", "field-errors", many, [](TourStage& s) {
        deposit(s, QStringLiteral("A-102"));
        s.press(QStringLiteral("setUpButton"));
        s.submitDialog();
    });
    addState(states, "deposit-deduction", "field-errors", many, [](TourStage& s) {
        deposit(s, TourNames::kMainUnit);
        s.press(QStringLiteral("recordDeductionButton"));
        s.submitDialog();
    });
}

} // namespace

void addCloseOutStates(QList<TourState>& states)
{
    addMoveOut(states);
    addListStates<ClosedTenanciesWithBalanceScreen>(states, "closed-tenancies");
    addCredits(states);
    addDeposit(states);
}
