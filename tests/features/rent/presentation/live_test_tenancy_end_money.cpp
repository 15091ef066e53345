// What a tenancy owes once it has ended, however it ended (the move-out settlement, the units page's
// plain end, a write straight to the table): over one table of end cases, the rent the settlement's
// rule owes on the end date (the move-out page's figures for that date, read before the end), the
// closed-tenancies page afterwards and the dashboard of the end's month agree, and each is the figure
// worked out by hand. And the month's figures stay counted across a move-out in the same month:
// over one table of settlements (rent left owed, the deposit applied and the rest refunded, rent
// paid ahead issued as a credit, that credit refunded), the dashboard, the rent overview and the
// property cards count what the tenancy owed for the month, and what was paid of it, alike.

#include "core/utils/money_format.h"
#include "core/widgets/app_button.h"
#include "features/rent/presentation/closed_tenancies_with_balance_screen.h"
#include "features/rent/presentation/move_out_settlement_screen.h"
#include "features/rent/presentation/rent_screen.h"
#include "features/rent/presentation/widgets/rent_kpi_card.h"
#include "features/units/presentation/tenancy_details_dialog.h"
#include "features/units/presentation/unit_row.h"
#include "features/units/presentation/units_screen.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/clock/clock.h"
#include "platform/ui/confirm_dialog.h"
#include "platform/ui/date_picker_dialog.h"
#include "platform/ui/navigator.h"
#include "platform/ui/window_layers.h"
#include "production/rent_accounting/rent_accounting_loader.h"
#include "production/repositories/tenancy_failure.h"
#include "production/supabase/repositories/supabase_payment_allocation_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_property_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_security_deposit_repository.h"
#include "production/supabase/repositories/supabase_tenancy_repository.h"
#include "production/supabase/repositories/supabase_tenancy_settlement_repository.h"
#include "production/supabase/repositories/supabase_tenant_credit_repository.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"
#include "production/supabase/repositories/supabase_unit_repository.h"
#include "production/supabase/supabase_initializer.h"

#include "support/await_task.h"
#include "support/case_rows.h"
#include "support/ledger_seed.h"
#include "support/live_sign_in.h"
#include "support/page_test_window.h"
#include "support/program_clock.h"
#include "support/rent_accounting_reads.h"

#include <QCalendarWidget>
#include <QTest>

#include <functional>

namespace {

constexpr int kTimeout = 30000;
// 93,000 rupees: a whole number of rupees for every day of a 30- or 31-day cycle, so that the
// dashboard's whole rupees carry the figure exactly.
constexpr qint64 kRent = 9300000;
constexpr qint64 kPerDayOf30 = kRent / 30;
constexpr qint64 kPerDayOf31 = kRent / 31;
const QDate kStart(2025, 10, 5); // rent due on the 5th; cycles of 31, 30 and 31 days from 5 October

enum class EndedBy { settlement, unitsPage, tableWrite };

struct EndCase {
    const char* name;
    QDate end;
    EndedBy by;
    // Charges (due dates) and payments of the case, as a landlord's actions make them.
    QList<QDate> charges;
    QList<QDate> paid;
    qint64 deposit = 0;
    qint64 expectedOwed = 0; // the rent still owed once the tenancy has ended
};

const QList<EndCase>& cases()
{
    const QList<QDate> generated = {QDate(2025, 10, 5), QDate(2025, 11, 5), QDate(2025, 12, 5), QDate(2026, 1, 5)};
    static const QList<EndCase> all = {
        // 5 November to 3 December: 29 of 30 days; December's and January's cycles begin after it.
        {"units page, before a due day",
         QDate(2025, 12, 3),
         EndedBy::unitsPage,
         generated,
         {QDate(2025, 10, 5)},
         0,
         29 * kPerDayOf30},
        // November in full and the first of December's 31 days.
        {"units page, on a due day",
         QDate(2025, 12, 5),
         EndedBy::unitsPage,
         generated,
         {QDate(2025, 10, 5)},
         0,
         kRent + kPerDayOf31},
        {"units page, after a due day",
         QDate(2025, 12, 20),
         EndedBy::unitsPage,
         generated,
         {QDate(2025, 10, 5)},
         0,
         kRent + 16 * kPerDayOf31},
        {"a write to the table, without a deposit",
         QDate(2025, 12, 10),
         EndedBy::tableWrite,
         generated,
         {QDate(2025, 10, 5), QDate(2025, 11, 5)},
         0,
         6 * kPerDayOf31},
        // Refused ("holds money to settle"); the settlement then applies the deposit to what is owed.
        {"a write to the table, with a deposit",
         QDate(2025, 12, 10),
         EndedBy::tableWrite,
         generated,
         {QDate(2025, 10, 5)},
         2000000,
         kRent + 6 * kPerDayOf31 - 2000000},
        {"the settlement, paid ahead",
         QDate(2025, 12, 16),
         EndedBy::settlement,
         generated,
         {QDate(2025, 10, 5), QDate(2025, 11, 5), QDate(2025, 12, 5)},
         0,
         0},
        {"the settlement, with a deposit",
         QDate(2025, 12, 16),
         EndedBy::settlement,
         generated,
         {QDate(2025, 10, 5)},
         1000000,
         kRent + 12 * kPerDayOf31 - 1000000},
        // "Add rent charge" on 1 December (its default date) before the generation ran for December:
        // the charge stands for December's cycle, which begins after a move-out on the 3rd.
        {"a charge added by hand before the due day",
         QDate(2025, 12, 3),
         EndedBy::settlement,
         {QDate(2025, 10, 5), QDate(2025, 11, 5), QDate(2025, 12, 1)},
         {QDate(2025, 10, 5)},
         0,
         29 * kPerDayOf30},
    };
    return all;
}

// How a settlement in the month ends a tenancy whose month's rent is due on the 1st.
enum class SettledEnd { owed, depositRefunded, creditIssued, creditRefunded };

} // namespace

Q_DECLARE_METATYPE(SettledEnd)

class LiveTestTenancyEndMoney : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowLayers> m_layers;
    SupabaseClient* m_client = nullptr;

    Navigator* navigator() const { return m_layers->navigator(); }

    template <class T>
    T* top() const
    {
        return qobject_cast<T*>(navigator()->topRoute());
    }

    void payInFull(const QString& workspaceId, const QString& tenancyId, const RentCharge& charge, const QDate& on)
    {
        SupabasePaymentRepository payments(*m_client);
        awaitTask(payments.recordPaymentWithAllocations(
            workspaceId, tenancyId, charge.amountMinorUnits, PaymentMethod::bank, QDateTime(on, QTime(10, 0)),
            std::nullopt, {{PayableChargeType::rent, charge.id, charge.amountMinorUnits}}));
    }

    // The move-out page on `date`: its figures, or none when it did not load.
    MoveOutSettlementScreen* openMoveOut(const QString& workspaceId, const LedgerSeed::Tenancy& tenancy, QDate date)
    {
        auto page = std::make_unique<MoveOutSettlementScreen>(workspaceId, LedgerSeed::tenantOf(tenancy));
        MoveOutSettlementScreen* screen = page.get();
        navigator()->push<bool>(std::move(page));
        screen->pickMoveOutDate(date);
        if (!QTest::qWaitFor([&] { return screen->status() == MoveOutSettlementScreen::LoadStatus::loaded; }, kTimeout))
            return nullptr;
        return screen;
    }

    // Settles on the page as it stands, with the recommended allocation.
    bool settle(MoveOutSettlementScreen* screen)
    {
        screen->findChild<AppButton*>(QStringLiteral("confirmSettlementButton"))->click();
        ConfirmDialog* confirm = nullptr;
        if (!QTest::qWaitFor([&] { return (confirm = top<ConfirmDialog>()) != nullptr; }, kTimeout))
            return false;
        confirm->closeWith(true);
        return QTest::qWaitFor([&] { return screen->settlement().has_value() || screen->settleError().has_value(); },
                               kTimeout) &&
               screen->settlement().has_value();
    }

    // "End tenancy" of the unit on the units page, on `date` picked in the dialog's date field.
    void endFromTheUnitsPage(const LedgerSeed::Tenancy& tenancy, QDate date, QDate start = kStart)
    {
        auto page = std::make_unique<UnitsScreen>();
        UnitsScreen* units = page.get();
        navigator()->push<bool>(std::move(page));
        QTRY_COMPARE_WITH_TIMEOUT(units->status(), UnitsScreen::LoadStatus::loaded, kTimeout);
        UnitRow* row = nullptr;
        for (UnitRow* candidate : units->unitsList()->findChildren<UnitRow*>()) {
            if (candidate->unit().id == tenancy.unitId)
                row = candidate;
        }
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
        TenancyDetailsDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = top<TenancyDetailsDialog>()) != nullptr, kTimeout);
        dialog->findChild<AppButton*>(QStringLiteral("endTenancyButton"))->click();
        dialog->moveOutField()->openPicker();
        auto* picker = top<DatePickerDialog>();
        QVERIFY(picker);
        // The picker runs from the tenancy's start to today.
        QCOMPARE(picker->calendar()->minimumDate(), start);
        QCOMPARE(picker->calendar()->maximumDate(), Clock::today());
        picker->calendar()->setSelectedDate(date);
        QTest::mouseClick(picker->findChild<QWidget*>(QStringLiteral("datePickerOk")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->moveOutDate().date(), date, kTimeout);
        dialog->findChild<AppButton*>(QStringLiteral("confirmEndButton"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(top<UnitsScreen>() == units && units->status() == UnitsScreen::LoadStatus::loaded,
                                 kTimeout);
        units->dismiss();
    }

    // What the closed-tenancies page lists as owed on the tenancy (0 when it is not listed).
    qint64 closedPageOwes(const QString& workspaceId, const QString& tenancyId)
    {
        auto page = std::make_unique<ClosedTenanciesWithBalanceScreen>(workspaceId);
        ClosedTenanciesWithBalanceScreen* screen = page.get();
        navigator()->push<bool>(std::move(page));
        if (!QTest::qWaitFor([&] { return screen->status() == ClosedTenanciesWithBalanceScreen::LoadStatus::loaded; },
                             kTimeout))
            return -1;
        qint64 owed = 0;
        for (const ClosedTenancyBalance& entry : screen->entries()) {
            if (entry.tenancy.id == tenancyId)
                owed = entry.totalOutstandingMinorUnits;
        }
        screen->dismiss();
        return owed;
    }

    // The dashboard of a day's month: its pending and overdue rent, in paise.
    DashboardSummary dashboardOn(const QString& workspaceId, const QDateTime& now)
    {
        RentAccountingReads accounting(*m_client);
        const ClockOverride day = ClockOverride::frozenAt(now);
        return awaitTask(accounting.loader.loadDashboardData(workspaceId)).summary;
    }

    // The month's figures of the property cards of a day's month.
    PropertyRentSummaries propertiesOn(const QString& workspaceId, const QDateTime& now)
    {
        RentAccountingReads accounting(*m_client);
        const ClockOverride day = ClockOverride::frozenAt(now);
        return awaitTask(accounting.loader.loadProperties(workspaceId)).summaries;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Starts the shared client, on which each case signs in an owner of its own.
        LiveSignIn::sharedOwner(QStringLiteral("end-money"));
        m_client = &SupabaseInitializer::client();
        m_layers = pageTestWindow(QSize(1000, 900));
    }

    void cleanupTestCase() { m_layers.reset(); }

    void endsOweWhatTheSettlementRuleOwes_data() { addCaseRows(cases()); }

    void endsOweWhatTheSettlementRuleOwes()
    {
        QFETCH(int, index);
        const EndCase& c = cases()[index];
        // A workspace of its own: the dashboard's figures are the case's alone.
        const LiveSignIn::Owner owner = LiveSignIn::sharedOwner(QStringLiteral("end-money"));
        const LedgerSeed::Tenancy tenancy = LedgerSeed::addTenancy(owner.workspaceId, kStart, kRent, 5);
        SupabaseRentChargeRepository rent(*m_client);
        for (const QDate& due : c.charges) {
            const RentCharge charge =
                awaitTask(rent.createRentCharge(owner.workspaceId, tenancy.tenancyId, kRent, due));
            if (c.paid.contains(due))
                payInFull(owner.workspaceId, tenancy.tenancyId, charge, due);
        }
        if (c.deposit > 0) {
            SupabaseSecurityDepositRepository deposits(*m_client);
            const SecurityDeposit deposit =
                awaitTask(deposits.createDeposit(owner.workspaceId, tenancy.unitId, tenancy.tenancyId, c.deposit));
            awaitTask(deposits.addTransaction(owner.workspaceId, deposit.id, SecurityDepositTransactionType::received,
                                              c.deposit, kStart, std::nullopt));
        }

        // What the settlement's rule owes on the end date: the move-out page's figures, with the
        // deposit and unallocated money it would apply.
        MoveOutSettlementScreen* moveOut = openMoveOut(owner.workspaceId, tenancy, c.end);
        QVERIFY(moveOut);
        const qint64 ruleOwes = moveOutOutcome(*moveOut->figures()).owed;
        QCOMPARE(ruleOwes, c.expectedOwed);

        SupabaseTenancyRepository tenancies(*m_client);
        if (c.by == EndedBy::settlement) {
            QVERIFY(settle(moveOut));
            QCOMPARE(moveOutOutcome(*moveOut->settlement()).owed, ruleOwes);
        } else if (c.by == EndedBy::unitsPage) {
            moveOut->dismiss();
            endFromTheUnitsPage(tenancy, c.end);
        } else {
            moveOut->dismiss();
            try {
                awaitTask(tenancies.endTenancy(c.end, tenancy.tenancyId));
                QCOMPARE(c.deposit, 0);
            } catch (const TenancyFailure& refused) {
                // The deposit held is booked by the settlement alone, which then ends the tenancy.
                QVERIFY(c.deposit > 0);
                QCOMPARE(refused.message(), QString::fromUtf8(SupabaseTenancyRepository::kMoneyToSettleMessage));
                QCOMPARE(awaitTask(tenancies.getTenancy(tenancy.tenancyId))->state, TenancyState::active);
                moveOut = openMoveOut(owner.workspaceId, tenancy, c.end);
                QVERIFY(moveOut);
                QVERIFY(settle(moveOut));
            }
        }
        const std::optional<Tenancy> ended = awaitTask(tenancies.getTenancy(tenancy.tenancyId));
        QCOMPARE(ended->state, TenancyState::ended);
        QCOMPARE(ended->endDate, std::optional<QDate>(c.end));
        if (c.by == EndedBy::settlement || c.deposit > 0)
            moveOut->dismiss();

        // What the closed-tenancies page lists, and what the dashboard of the end's month counts.
        QCOMPARE(closedPageOwes(owner.workspaceId, tenancy.tenancyId), c.expectedOwed);
        const DashboardSummary month = dashboardOn(owner.workspaceId, QDateTime(c.end, QTime(12, 0)));
        QCOMPARE(qint64(month.pendingOutstanding + month.overdueOutstanding) * 100, c.expectedOwed);
    }

    void endsPlainlyOnTheProgramsTodayADayOffTheBackEnds_data()
    {
        QTest::addColumn<bool>("ahead");
        QTest::newRow("behind, a day before the business day") << false;
        QTest::newRow("ahead, on the latest date anywhere") << true;
    }
    // A machine a day off the business day ends a tenancy plainly on its own today, as its move-out
    // page would settle it.
    void endsPlainlyOnTheProgramsTodayADayOffTheBackEnds()
    {
        QFETCH(bool, ahead);
        const LiveSignIn::Owner owner = LiveSignIn::sharedOwner(QStringLiteral("end-money"));
        const QDate businessDay = LedgerSeed::businessToday();
        const QDate programDay = ahead ? ProgramClock::latestDateAnywhere() : businessDay.addDays(-1);
        const ClockOverride clock = ClockOverride::frozenAt(QDateTime(programDay, QTime(9, 0)));
        const QDate start = QDate(programDay.year(), programDay.month(), 1).addMonths(-1);
        const LedgerSeed::Tenancy tenancy = LedgerSeed::addTenancy(owner.workspaceId, start, kRent, 1);
        endFromTheUnitsPage(tenancy, programDay, start);
        SupabaseTenancyRepository tenancies(*m_client);
        const std::optional<Tenancy> ended = awaitTask(tenancies.getTenancy(tenancy.tenancyId));
        QCOMPARE(ended->state, TenancyState::ended);
        QCOMPARE(ended->endDate, std::optional<QDate>(programDay));
    }

    // "₹20,000 received today, then the tenancy settled": the month's figures keep what was
    // received and what is still owed, on the dashboard and the rent overview alike.
    void theMonthsFiguresStayCountedAcrossAMoveOut()
    {
        const LiveSignIn::Owner owner = LiveSignIn::sharedOwner(QStringLiteral("end-month"));
        const ClockOverride clock = ProgramClock::onBusinessDay();
        const QDate today = Clock::today();
        const QDate thisMonth(today.year(), today.month(), 1);
        constexpr qint64 rentAmount = 2000000;
        // Paid: rent due on the 1st, received today. Unpaid: the same rent, not paid.
        const LedgerSeed::Tenancy paid =
            LedgerSeed::addTenancy(owner.workspaceId, thisMonth.addMonths(-1), rentAmount, 1);
        const LedgerSeed::Tenancy unpaid =
            LedgerSeed::addTenancy(owner.workspaceId, thisMonth.addMonths(-1), rentAmount, 1);
        SupabaseRentChargeRepository rent(*m_client);
        for (const LedgerSeed::Tenancy* t : {&paid, &unpaid}) {
            const RentCharge last =
                awaitTask(rent.createRentCharge(owner.workspaceId, t->tenancyId, rentAmount, thisMonth.addMonths(-1)));
            payInFull(owner.workspaceId, t->tenancyId, last, thisMonth.addMonths(-1));
        }
        payInFull(owner.workspaceId, paid.tenancyId,
                  awaitTask(rent.createRentCharge(owner.workspaceId, paid.tenancyId, rentAmount, thisMonth)), today);
        awaitTask(rent.createRentCharge(owner.workspaceId, unpaid.tenancyId, rentAmount, thisMonth));

        const QDateTime now(today, QTime(12, 0));
        const DashboardSummary before = dashboardOn(owner.workspaceId, now);
        QCOMPARE(before.dueThisMonth, 2 * rentAmount / 100);
        QCOMPARE(before.collectedThisMonth, rentAmount / 100);

        // Both move out today: the paid one through its settlement (the rent paid beyond today
        // becomes its credit, which the month no longer counts), the unpaid one plainly, owing
        // this month's days to today.
        MoveOutSettlementScreen* moveOut = openMoveOut(owner.workspaceId, paid, today);
        QVERIFY(moveOut);
        QVERIFY(settle(moveOut));
        moveOut->dismiss();
        SupabaseTenancyRepository tenancies(*m_client);
        awaitTask(tenancies.endTenancy(today, unpaid.tenancyId));
        const int days = thisMonth.daysInMonth();
        const qint64 owedToday = qint64(std::llround(double(rentAmount) * today.day() / days));

        const DashboardSummary after = dashboardOn(owner.workspaceId, now);
        // Due this month: both to today; received and kept: the paid one's days to today.
        QCOMPARE(after.collectedThisMonth, owedToday / 100);
        QCOMPARE(after.dueThisMonth, (2 * owedToday) / 100);
        QCOMPARE(after.pendingOutstanding + after.overdueOutstanding, owedToday / 100);

        // Each property's card counts its tenancy that moved out this month the same way.
        const PropertyRentSummaries cards = propertiesOn(owner.workspaceId, now);
        QCOMPARE(cards.value(paid.propertyId).expectedMinorUnits, owedToday);
        QCOMPARE(cards.value(paid.propertyId).collectedMinorUnits, owedToday);
        QCOMPARE(cards.value(paid.propertyId).outstandingMinorUnits, 0);
        QCOMPARE(cards.value(unpaid.propertyId).expectedMinorUnits, owedToday);
        QCOMPARE(cards.value(unpaid.propertyId).collectedMinorUnits, 0);
        QCOMPARE(cards.value(unpaid.propertyId).outstandingMinorUnits, owedToday);

        // The rent overview counts them the same way.
        auto page = std::make_unique<RentScreen>(RentScreen::Pages{});
        RentScreen* rentScreen = page.get();
        navigator()->push<bool>(std::move(page));
        QTRY_COMPARE_WITH_TIMEOUT(rentScreen->loadStatus(), RentScreen::LoadStatus::loaded, kTimeout);
        QCOMPARE(rentScreen->kpiCard(0)->value(), formatRupeesOfPaise(2 * owedToday));
        QCOMPARE(rentScreen->kpiCard(1)->value(), formatRupeesOfPaise(owedToday));
        rentScreen->dismiss();
    }

    void theMonthsFiguresAgreeAfterEveryKindOfSettlement_data()
    {
        QTest::addColumn<SettledEnd>("end");
        QTest::newRow("rent left owed") << SettledEnd::owed;
        QTest::newRow("the deposit applied, the rest refunded") << SettledEnd::depositRefunded;
        QTest::newRow("rent paid ahead issued as a credit") << SettledEnd::creditIssued;
        QTest::newRow("that credit refunded") << SettledEnd::creditRefunded;
    }
    // A tenancy at 15,500 rupees a month moves out mid-month through its settlement, beside a tenancy
    // that stays, part paid. Whatever the settlement did with the rent its end cancelled, the month
    // counts the prorated cycle as due, and what was paid of it (by the tenant or from the deposit)
    // as collected, on the dashboard, the rent overview and the property cards alike.
    void theMonthsFiguresAgreeAfterEveryKindOfSettlement()
    {
        QFETCH(SettledEnd, end);
        const LiveSignIn::Owner owner = LiveSignIn::sharedOwner(QStringLiteral("end-month"));
        const ClockOverride clock = ProgramClock::onBusinessDay();
        const QDate today = Clock::today();
        const QDate thisMonth(today.year(), today.month(), 1);
        // Before the month's last day, so that the end cuts the cycle.
        const QDate moveOut = today.day() == today.daysInMonth() ? today.addDays(-1) : today;
        constexpr qint64 rentAmount = 1550000;
        constexpr qint64 stayingRent = 2000000;
        constexpr qint64 stayingPaid = 500000;
        constexpr qint64 deposit = 2000000;
        const LedgerSeed::Tenancy leaving = LedgerSeed::addTenancy(owner.workspaceId, thisMonth, rentAmount, 1);
        const LedgerSeed::Tenancy staying = LedgerSeed::addTenancy(owner.workspaceId, thisMonth, stayingRent, 1);
        SupabaseRentChargeRepository rent(*m_client);
        SupabasePaymentRepository payments(*m_client);
        const RentCharge cycle =
            awaitTask(rent.createRentCharge(owner.workspaceId, leaving.tenancyId, rentAmount, thisMonth));
        const RentCharge stayingCycle =
            awaitTask(rent.createRentCharge(owner.workspaceId, staying.tenancyId, stayingRent, thisMonth));
        awaitTask(payments.recordPaymentWithAllocations(
            owner.workspaceId, staying.tenancyId, stayingPaid, PaymentMethod::cash, QDateTime(thisMonth, QTime(10, 0)),
            std::nullopt, {{PayableChargeType::rent, stayingCycle.id, stayingPaid}}));
        if (end == SettledEnd::creditIssued || end == SettledEnd::creditRefunded)
            payInFull(owner.workspaceId, leaving.tenancyId, cycle, thisMonth);
        if (end == SettledEnd::depositRefunded) {
            SupabaseSecurityDepositRepository deposits(*m_client);
            const SecurityDeposit held =
                awaitTask(deposits.createDeposit(owner.workspaceId, leaving.unitId, leaving.tenancyId, deposit));
            awaitTask(deposits.addTransaction(owner.workspaceId, held.id, SecurityDepositTransactionType::received,
                                              deposit, thisMonth, std::nullopt));
        }

        // The settlement: the cycle cut at the move-out, the deposit (if any) applied to it.
        SupabaseTenancySettlementRepository settlements(*m_client);
        const SettlementPreview preview =
            awaitTask(settlements.previewSettlement(owner.workspaceId, leaving.tenancyId, moveOut));
        const qint64 owedForTheMonth = preview.proratedCurrentCycleLiability;
        QVERIFY(owedForTheMonth > 0 && owedForTheMonth < rentAmount);
        QList<DepositAllocationLine> applied;
        if (end == SettledEnd::depositRefunded)
            applied.append({std::nullopt, owedForTheMonth, true});
        const TenancySettlement settled =
            awaitTask(settlements.settleMoveOut(owner.workspaceId, leaving.tenancyId, moveOut, applied));
        const MoveOutOutcome outcome = moveOutOutcome(settled);
        switch (end) {
        case SettledEnd::owed:
            QCOMPARE(outcome.owed, owedForTheMonth);
            break;
        case SettledEnd::depositRefunded:
            QCOMPARE(settled.depositAppliedMinorUnits, owedForTheMonth);
            QCOMPARE(outcome.refund, deposit - owedForTheMonth);
            break;
        case SettledEnd::creditIssued:
        case SettledEnd::creditRefunded:
            QCOMPARE(outcome.credit, rentAmount - owedForTheMonth);
            break;
        }
        if (end == SettledEnd::creditRefunded) {
            SupabaseTenantCreditRepository credits(*m_client);
            const std::optional<TenantCredit> credit =
                awaitTask(credits.getCredit(owner.workspaceId, leaving.tenancyId));
            QVERIFY(credit);
            awaitTask(credits.refundCredit(owner.workspaceId, credit->id, settled.tenantCreditIssuedMinorUnits, moveOut,
                                           std::nullopt));
            QCOMPARE(awaitTask(credits.getCredit(owner.workspaceId, leaving.tenancyId))->state,
                     TenantCreditState::refunded);
        }

        // The month: the leaving tenancy's prorated cycle, and what was paid of it.
        const qint64 collectedOfTheMonth = end == SettledEnd::owed ? 0 : owedForTheMonth;
        const qint64 due = owedForTheMonth + stayingRent;
        const qint64 collected = collectedOfTheMonth + stayingPaid;

        const PropertyRentSummaries cards = propertiesOn(owner.workspaceId, Clock::now());
        QCOMPARE(cards.value(leaving.propertyId).expectedMinorUnits, owedForTheMonth);
        QCOMPARE(cards.value(leaving.propertyId).collectedMinorUnits, collectedOfTheMonth);
        QCOMPARE(cards.value(leaving.propertyId).outstandingMinorUnits, owedForTheMonth - collectedOfTheMonth);
        QCOMPARE(cards.value(staying.propertyId).expectedMinorUnits, stayingRent);
        QCOMPARE(cards.value(staying.propertyId).collectedMinorUnits, stayingPaid);

        const DashboardSummary month = dashboardOn(owner.workspaceId, Clock::now());
        QCOMPARE(month.dueThisMonth, due / 100);
        QCOMPARE(month.collectedThisMonth, collected / 100);

        auto page = std::make_unique<RentScreen>(RentScreen::Pages{});
        RentScreen* rentScreen = page.get();
        navigator()->push<bool>(std::move(page));
        QTRY_COMPARE_WITH_TIMEOUT(rentScreen->loadStatus(), RentScreen::LoadStatus::loaded, kTimeout);
        QCOMPARE(rentScreen->kpiCard(0)->value(), formatRupeesOfPaise(due));
        QCOMPARE(rentScreen->kpiCard(1)->value(), formatRupeesOfPaise(collected));
        rentScreen->dismiss();
    }
};

QTEST_MAIN(LiveTestTenancyEndMoney)
#include "live_test_tenancy_end_money.moc"
