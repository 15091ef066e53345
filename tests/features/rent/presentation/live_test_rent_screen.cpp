// The rent overview against the local back end: the generation run at each load, the figures, the
// rows and their filter, and the pages it opens.

#include "app/ulmora_app.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/text_button.h"
#include "features/rent/presentation/closed_tenancies_with_balance_screen.h"
#include "features/rent/presentation/rent_screen.h"
#include "features/rent/presentation/tenancy_rent_screen.h"
#include "features/rent/presentation/tenant_credits_screen.h"
#include "features/rent/presentation/widgets/rent_kpi_card.h"
#include "features/rent/presentation/widgets/rent_tenancy_row.h"
#include "features/rent/presentation/widgets/tenant_credits_button.h"
#include "platform/clock/clock.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/navigator.h"
#include "production/supabase/repositories/supabase_late_fee_repository.h"
#include "production/supabase/repositories/supabase_other_charge_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/supabase_initializer.h"
#include "support/await_task.h"
#include "support/ledger_seed.h"
#include "support/live_sign_in.h"
#include "support/local_zone.h"
#include "support/program_clock.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <algorithm>

namespace {

// Milliseconds allowed for each wait on the back end. The QTRY macros return as soon as the
// condition holds, so a high limit slows down failures but not passes.
constexpr int kTimeout = 30000;

// Used for the expected total, which changes with the date. Amounts that stay fixed are written
// out as text in the tests, which checks the formatting as well.
QString rupees(qint64 paise)
{
    return formatRupeesOfPaise(paise);
}

// The rows of the list.
QList<RentTenancyRow*> rows(const RentScreen& screen)
{
    return screen.findChildren<RentTenancyRow*>();
}

// Reads the names from the page's filtered data, in order, and not from the row widgets. Tests
// that also care about what is drawn compare the size of rows() separately.
QStringList rowNames(const RentScreen& screen)
{
    QStringList names;
    for (const TenancyRentBreakdown& breakdown : screen.filtered())
        names << breakdown.tenant.fullName;
    return names;
}

// Searches the row widgets now on the page for an exact name. A tenant hidden by the filter or the
// search has no row to find, and the result is then null.
RentTenancyRow* rowOf(const RentScreen& screen, const QString& name)
{
    for (RentTenancyRow* row : rows(screen)) {
        if (row->nameText() == name)
            return row;
    }
    return nullptr;
}

// A page standing in for one the overview opens.
class StandInPage : public Page {};

} // namespace

// The slots build on one another and run in declared order. The empty workspace is checked first,
// seed() then fills it, and the later tests read those tenancies, so a later test picked out by
// name on the command line lacks its data. rowOpensTheTenancyAndReturnReloads adds a charge for
// Meena that stays for the tests after it. Each test makes a window and a RentScreen of its own
// and waits for the first load before looking at anything.
class LiveTestRentScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The page judges due dates by the local day, the back end by the landlord's business day:
        // the test runs where the two are the same.
        useIndiaAsLocalZone();
        m_session = LiveSignIn::sharedOwner(QStringLiteral("rent-overview"));
        // Taken once and kept, so the seeded due dates and the expected figures are counted from
        // the same day.
        m_today = LedgerSeed::businessToday();
        QCOMPARE(Clock::today(), m_today);
    }

    void withoutTenanciesSaysSo()
    {
        UlmoraApp window;
        // Empty page factories will do here, since this test opens no page from the overview.
        auto* screen = new RentScreen(RentScreen::Pages{});
        window.setHome(screen);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), RentScreen::LoadStatus::loaded, kTimeout);
        QCOMPARE(screen->body()->state(), LoadStateView::State::empty);
        QCOMPARE(screen->body()->emptyState()->message(),
                 QStringLiteral("No active tenants yet — rent starts once a unit has a tenancy."));
        // Whatever the filter.
        screen->setStatusFilter(RentStatusFilter::overdue);
        // With tenancies present, an empty overdue list has a message of its own, as the search
        // test shows. Without tenancies the general message wins over it.
        QCOMPARE(screen->body()->emptyState()->message(),
                 QStringLiteral("No active tenants yet — rent starts once a unit has a tenancy."));
        QCOMPARE(screen->workspaceId(), std::optional<QString>(m_session.workspaceId));
        // Nothing is expected yet, so there is no total to divide by, and the collected card shows
        // 0%.
        QCOMPARE(screen->kpiCard(1)->note(), QStringLiteral("0% collected"));
        QVERIFY(!screen->tenantCreditsButton()->isPillShown());
    }

    // A set-up step written as a test slot, so that it runs after the check of the empty
    // workspace. The order of the four tenancies matters: the list shows the newest tenant first,
    // so Asha, Vikram, Meena, Ravi here becomes Ravi, Meena, Vikram, Asha on the page.
    void seed()
    {
        SupabaseClient& client = SupabaseInitializer::client();
        SupabaseRentChargeRepository rentCharges(client);
        SupabasePaymentRepository payments(client);
        SupabaseLateFeeRepository lateFees(client);
        const QString ws = m_session.workspaceId;
        // Start date for the tenancies whose charges the test sets by hand. As they have not begun
        // today, the generation run books no rent for them; Meena can stay without charges, and
        // Asha and Ravi have just the rent created here.
        const QDate tomorrow = m_today.addDays(1);

        // Paid in part today.
        m_asha = LedgerSeed::addNamedTenancy(
            ws, {QStringLiteral("Lake View"), QStringLiteral("A-101"), QStringLiteral("Asha Rao")}, tomorrow, 1000000);
        // Rent of 1000000 paise with 400000 paid leaves 600000, shown later as ₹6,000 with the
        // partial badge. The charge must exist before the payment, which names its id.
        const RentCharge ashaRent = awaitTask(rentCharges.createRentCharge(ws, m_asha.tenancyId, 1000000, m_today));
        awaitTask(payments.recordPaymentWithAllocations(ws, m_asha.tenancyId, 400000, PaymentMethod::upi, Clock::now(),
                                                        {}, {{PayableChargeType::rent, ashaRent.id, 400000}}));
        // And a repair, billed and paid today: no rent, so no rent figure moves.
        const OtherCharge repair = awaitTask(SupabaseOtherChargeRepository(client).createOtherCharge(
            ws, m_asha.tenancyId, QStringLiteral("Plumbing repair"), 150000, m_today));
        // This ₹1,500 would show at once if it were counted as rent: the collected card would read
        // ₹5,500 in place of ₹4,000.
        awaitTask(payments.recordPaymentWithAllocations(ws, m_asha.tenancyId, 150000, PaymentMethod::cash, Clock::now(),
                                                        {}, {{PayableChargeType::other, repair.id, 150000}}));
        // Started today: the overview's generation run books its first rent.
        m_vikram = LedgerSeed::addNamedTenancy(
            ws, {QStringLiteral("Hill Side"), QStringLiteral("B-2"), QStringLiteral("Vikram Shah")}, m_today, 1500000,
            m_today.day());
        // No charges at all.
        m_meena = LedgerSeed::addNamedTenancy(
            ws, {QStringLiteral("Palm Court"), QStringLiteral("C-3"), QStringLiteral("Meena Iyer")}, tomorrow, 900000);
        // Due yesterday and unpaid; its rule charges a ₹500 fee at the generation run.
        m_ravi = LedgerSeed::addNamedTenancy(
            ws, {QStringLiteral("Lake View"), QStringLiteral("D-4"), QStringLiteral("Ravi Kumar")}, tomorrow, 800000);
        // Due one day back, so it is overdue today and the fee rule added next has a late charge
        // to act on. The rule is in place before the overview's next load, whose generation run
        // then applies it. The fee of 50000 paise is the ₹500 on the late fees card.
        awaitTask(rentCharges.createRentCharge(ws, m_ravi.tenancyId, 800000, m_today.addDays(-1)));
        awaitTask(lateFees.createRule(ws, m_ravi.tenancyId, LateFeeType::flat, 50000, 0, std::nullopt));
    }

    void showsFiguresAndRowsAfterGenerating()
    {
        UlmoraApp window;
        // The layout of the figure cards follows the width of the window, so the size is fixed for
        // the position checks at the end.
        window.resize(1200, 900);
        auto* screen = new RentScreen(RentScreen::Pages{});
        window.setHome(screen);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), RentScreen::LoadStatus::loaded, kTimeout);
        // isVisibleTo asks whether the area is hidden within the page, whatever the state of the
        // window on the desktop.
        QVERIFY(screen->loadedArea()->isVisibleTo(screen));
        QVERIFY(screen->bannerTexts().isEmpty());

        // Newest tenant first.
        QCOMPARE(rowNames(*screen), (QStringList{QStringLiteral("Ravi Kumar"), QStringLiteral("Meena Iyer"),
                                                 QStringLiteral("Vikram Shah"), QStringLiteral("Asha Rao")}));
        QCOMPARE(rows(*screen).size(), 4);

        RentTenancyRow* asha = rowOf(*screen, QStringLiteral("Asha Rao"));
        QVERIFY(asha);
        QCOMPARE(asha->placeText(), QStringLiteral("Lake View • A-101"));
        // ₹10,000 of rent less the ₹4,000 paid. The repair was settled in full and leaves this
        // balance as it was.
        QCOMPARE(asha->balanceText(), QStringLiteral("₹6,000"));
        QCOMPARE(asha->badge()->status(), AppStatus::partial);
        RentTenancyRow* vikram = rowOf(*screen, QStringLiteral("Vikram Shah"));
        // The seed created no charge for Vikram, so this ₹15,000 comes from the generation run of
        // this or an earlier load.
        QCOMPARE(vikram->balanceText(), QStringLiteral("₹15,000"));
        QCOMPARE(vikram->badge()->status(), AppStatus::pending);
        RentTenancyRow* meena = rowOf(*screen, QStringLiteral("Meena Iyer"));
        // A tenancy without charges has no status to show: its badge is null and a line of text is
        // shown.
        QVERIFY(!meena->badge());
        QCOMPARE(meena->noChargesText(), QStringLiteral("No charges yet"));
        RentTenancyRow* ravi = rowOf(*screen, QStringLiteral("Ravi Kumar"));
        // The late fee is left out of the row's balance: it stays at ₹8,000 and the ₹500 appears
        // on the late fees card.
        QCOMPARE(ravi->balanceText(), QStringLiteral("₹8,000"));
        QCOMPARE(ravi->badge()->status(), AppStatus::overdue);

        // Yesterday's rent counts in this month's figures only while yesterday is in this month.
        const qint64 expected = 2500000 + (m_today.addDays(-1).month() == m_today.month() ? 800000 : 0);
        // The ₹4,000 collected is 16% of ₹25,000, or 12.12% of ₹33,000, which rounds to 12%.
        const int percent = qRound(400000.0 * 100.0 / static_cast<double>(expected));
        const QStringList captions = {QStringLiteral("EXPECTED"), QStringLiteral("COLLECTED"),
                                      QStringLiteral("PENDING"), QStringLiteral("OVERDUE"),
                                      QStringLiteral("LATE FEES")};
        // Pending is Asha's ₹6,000 plus Vikram's ₹15,000. Ravi's ₹8,000 counts as overdue and is
        // not in the pending sum. These cards show what is outstanding now, so unlike the expected
        // figure they do not change on the first of a month.
        const QStringList values = {rupees(expected), QStringLiteral("₹4,000"), QStringLiteral("₹21,000"),
                                    QStringLiteral("₹8,000"), QStringLiteral("₹500")};
        const QStringList notes = {
            QStringLiteral("This month"), QString::number(percent) + QStringLiteral("% collected"),
            QStringLiteral("Outstanding now"), QStringLiteral("Outstanding now"), QStringLiteral("Outstanding now")};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(screen->kpiCard(i)->caption(), captions[i]);
            QCOMPARE(screen->kpiCard(i)->value(), values[i]);
            QCOMPARE(screen->kpiCard(i)->note(), notes[i]);
        }
        // Four figures a line at this width, the fifth alone on the second.
        QCOMPARE(screen->kpiCard(0)->y(), screen->kpiCard(3)->y());
        QVERIFY(screen->kpiCard(4)->y() > screen->kpiCard(0)->y());
        // The last card fills its whole line: four card widths and the three gaps of 16 between
        // them. With cards 200 wide that would be 848.
        QCOMPARE(screen->kpiCard(4)->width(), screen->kpiCard(0)->width() * 4 + 16 * 3);
        QVERIFY(!screen->tenantCreditsButton()->isPillShown());
    }

    // The checks follow each click or key press directly, without a wait, because the filter and
    // the search work on data already loaded.
    void filtersAndSearchesWithoutReloading()
    {
        UlmoraApp window;
        auto* screen = new RentScreen(RentScreen::Pages{});
        window.setHome(screen);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), RentScreen::LoadStatus::loaded, kTimeout);

        screen->filterChip(RentStatusFilter::partial)->click();
        QVERIFY(screen->filterChip(RentStatusFilter::partial)->isSelected());
        QVERIFY(!screen->filterChip(RentStatusFilter::all)->isSelected());
        QCOMPARE(rowNames(*screen), QStringList{QStringLiteral("Asha Rao")});
        QCOMPARE(rows(*screen).size(), 1);

        // Asha's repair is fully paid, yet her rent is not, so she does not count as paid and the
        // list is empty.
        screen->filterChip(RentStatusFilter::paid)->click();
        QCOMPARE(screen->body()->state(), LoadStateView::State::empty);
        QCOMPARE(screen->body()->emptyState()->message(), QStringLiteral("No matching rent records."));

        screen->filterChip(RentStatusFilter::all)->click();
        // The spaces and capitals are deliberate: the search has to trim the text and ignore case.
        // It matches the property Lake View, where Ravi and Asha live, and not a tenant's name.
        QTest::keyClicks(screen->searchField()->lineEdit(), QStringLiteral("  LAKE "));
        QCOMPARE(screen->body()->state(), LoadStateView::State::content);
        QCOMPARE(rowNames(*screen), (QStringList{QStringLiteral("Ravi Kumar"), QStringLiteral("Asha Rao")}));
        QCOMPARE(rows(*screen).size(), 2);

        // The search text is still in force, so filter and search apply together: of the two
        // tenants at Lake View, Ravi alone is overdue.
        screen->filterChip(RentStatusFilter::overdue)->click();
        QCOMPARE(rowNames(*screen), QStringList{QStringLiteral("Ravi Kumar")});
        // Palm Court is Meena's, and she has no charges yet, so nothing is overdue there. The
        // overdue filter has its own wording for an empty list, unlike the paid filter above.
        screen->searchField()->setText(QStringLiteral("palm"));
        QCOMPARE(screen->body()->emptyState()->message(), QStringLiteral("No overdue rent 🎉"));
        QCOMPARE(screen->loadStatus(), RentScreen::LoadStatus::loaded);
    }

    void rowOpensTheTenancyAndReturnReloads()
    {
        // The page factory below writes to these locals by reference. They are declared before the
        // window, so they outlive the page that holds the factory.
        QString openedWorkspace;
        Tenant openedTenant;
        QPointer<Page> opened;
        RentScreen::Pages pages;
        pages.tenancyRent = [&](const QString& workspaceId, const Tenant& tenant) {
            openedWorkspace = workspaceId;
            openedTenant = tenant;
            auto page = std::make_unique<StandInPage>();
            // Noted before the page is handed over. The QPointer turns null by itself once the
            // page is deleted, so it never dangles after the pop.
            opened = page.get();
            return page;
        };
        UlmoraApp window;
        auto* screen = new RentScreen(pages);
        window.setHome(screen);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), RentScreen::LoadStatus::loaded, kTimeout);
        // Chosen before leaving so that the reload has something to keep. Vikram is pending and
        // Meena, without charges, is not in the list yet.
        screen->filterChip(RentStatusFilter::pending)->click();

        rowOf(*screen, QStringLiteral("Vikram Shah"))->tap();
        QTRY_VERIFY_WITH_TIMEOUT(opened, kTimeout);
        // Two routes: the overview itself and the page opened on top of it.
        QCOMPARE(window.navigator()->routeCount(), 2);
        QCOMPARE(openedWorkspace, m_session.workspaceId);
        // The id shows that the tapped row passed on its own tenant, together with the tenancy
        // made in seed().
        QCOMPARE(openedTenant.activeTenancyId, std::optional<QString>(m_vikram.tenancyId));
        QCOMPARE(openedTenant.fullName, QStringLiteral("Vikram Shah"));

        // Meanwhile Meena gets her first charge; the return reloads and shows it.
        SupabaseRentChargeRepository rentCharges(SupabaseInitializer::client());
        awaitTask(rentCharges.createRentCharge(m_session.workspaceId, m_meena.tenancyId, 900000, m_today));
        window.navigator()->pop(window.navigator()->topRoute());
        // The status may still read loaded from the first load, so waiting for it alone could pass
        // on the old rows. Meena can appear under the pending filter only after new data has come
        // in, which makes her name the proof of a reload.
        QTRY_VERIFY_WITH_TIMEOUT(screen->loadStatus() == RentScreen::LoadStatus::loaded &&
                                     rowNames(*screen).contains(QStringLiteral("Meena Iyer")),
                                 kTimeout);
        // The filter and the search survive the reload.
        QVERIFY(screen->filterChip(RentStatusFilter::pending)->isSelected());
        QCOMPARE(rowNames(*screen), (QStringList{QStringLiteral("Meena Iyer"), QStringLiteral("Vikram Shah")}));
    }

    // Counts loads to tell the two pages apart: coming back from the closed tenancies leaves the
    // count alone, and coming back from the credits raises it by one.
    void creditsReloadOnReturnClosedTenanciesDoNot()
    {
        QStringList creditsOpened;
        QStringList closedOpened;
        RentScreen::Pages pages;
        pages.tenantCredits = [&](const QString& workspaceId) {
            creditsOpened << workspaceId;
            return std::make_unique<StandInPage>();
        };
        pages.closedTenanciesWithBalance = [&](const QString& workspaceId) {
            closedOpened << workspaceId;
            return std::make_unique<StandInPage>();
        };
        UlmoraApp window;
        auto* screen = new RentScreen(pages);
        window.setHome(screen);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), RentScreen::LoadStatus::loaded, kTimeout);
        Navigator* navigator = window.navigator();

        const int loads = screen->loadCount();

        screen->closedTenanciesButton()->click();
        // Comparing the whole list checks two things: the factory ran exactly once, and it was
        // given the overview's workspace.
        QCOMPARE(closedOpened, QStringList{m_session.workspaceId});
        QCOMPARE(navigator->routeCount(), 2);
        navigator->pop(navigator->topRoute());
        // Lets events queued by the pop run, so that a reload started from them would show in the
        // count.
        QCoreApplication::processEvents();
        QCOMPARE(screen->loadCount(), loads);

        screen->tenantCreditsButton()->click();
        QCOMPARE(creditsOpened, QStringList{m_session.workspaceId});
        QCOMPARE(navigator->routeCount(), 2);
        navigator->pop(navigator->topRoute());
        // The count is awaited before the status, since the status can still be loaded from the
        // load before.
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadCount(), loads + 1, kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), RentScreen::LoadStatus::loaded, kTimeout);
    }

    // The program's own pages: the tenant credits, the closed tenancies with balance and a
    // tenancy's rent page, each for the overview's workspace.
    void standardPagesOpenTheProgramsPages()
    {
        UlmoraApp window;
        // Built without a Pages argument, unlike in the other tests, so the page uses its standard
        // factories.
        auto* screen = new RentScreen;
        window.setHome(screen);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), RentScreen::LoadStatus::loaded, kTimeout);
        Navigator* navigator = window.navigator();

        screen->closedTenanciesButton()->click();
        // The cast gives null if another kind of page is on top, so the check after it proves the
        // type of the page.
        auto* closed = qobject_cast<ClosedTenanciesWithBalanceScreen*>(navigator->topRoute());
        QVERIFY(closed);
        QTRY_COMPARE_WITH_TIMEOUT(closed->status(), ClosedTenanciesWithBalanceScreen::LoadStatus::loaded, kTimeout);
        navigator->pop(closed);
        QTRY_COMPARE_WITH_TIMEOUT(navigator->routeCount(), 1, kTimeout);

        screen->tenantCreditsButton()->click();
        auto* credits = qobject_cast<TenantCreditsScreen*>(navigator->topRoute());
        QVERIFY(credits);
        QTRY_COMPARE_WITH_TIMEOUT(credits->status(), TenantCreditsScreen::LoadStatus::loaded, kTimeout);
        int loads = screen->loadCount();
        navigator->pop(credits);
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadCount(), loads + 1, kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), RentScreen::LoadStatus::loaded, kTimeout);

        rowOf(*screen, QStringLiteral("Vikram Shah"))->tap();
        TenancyRentScreen* tenancy = nullptr;
        // The assignment sits inside the awaited condition: it is tried again until the cast
        // succeeds, and tenancy then points at the opened page for the checks below.
        QTRY_VERIFY_WITH_TIMEOUT((tenancy = qobject_cast<TenancyRentScreen*>(navigator->topRoute())), kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(tenancy->loadStatus(), TenancyRentScreen::LoadStatus::loaded, kTimeout);
        QCOMPARE(tenancy->appBar()->title(), QStringLiteral("Vikram Shah"));
        // Vikram's rent was booked by the overview's generation run and not by the seed, so this
        // also shows that the tenancy page sees generated charges.
        QVERIFY(!tenancy->rentCharges().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(tenancy->payments().begin(), tenancy->payments().end(),
                                             [&](const Payment& p) { return tenancy->hasPaymentDetails(p.id); }),
                                 kTimeout);
        loads = screen->loadCount();
        navigator->pop(tenancy);
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadCount(), loads + 1, kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), RentScreen::LoadStatus::loaded, kTimeout);
    }

    // A machine in another time zone sees the business day a day earlier or later: the overview
    // judges what is overdue by the program's own day, while the back end's generation goes on.
    void judgesDueDatesByTheProgramsDay_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("yesterdaysRent"); // Ravi's, due the day before the business day
        QTest::addColumn<int>("todaysRent");     // Vikram's, due on the business day
        // Say the business day is the 10th: Ravi's rent was due on the 9th and Vikram's on the
        // 10th. A program living on the 9th finds neither past its date, so both are pending.
        QTest::newRow("a day behind") << -1 << int(AppStatus::pending) << int(AppStatus::pending);
        // On the 11th both dates have passed, so Vikram's rent turns overdue as well.
        QTest::newRow("a day ahead") << 1 << int(AppStatus::overdue) << int(AppStatus::overdue);
    }
    void judgesDueDatesByTheProgramsDay()
    {
        QFETCH(int, days);
        QFETCH(int, yesterdaysRent);
        QFETCH(int, todaysRent);
        // Set before the page is built, so that its load already judges by the shifted day. The
        // local keeps the override until the test function ends.
        const ClockOverride clock = ProgramClock::onBusinessDay(days);
        UlmoraApp window;
        auto* screen = new RentScreen(RentScreen::Pages{});
        window.setHome(screen);
        // Read straight from the table, past the page and its clock. The earlier tests loaded the
        // overview several times, so the count also shows that repeated runs do not book the same
        // rent twice.
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(screen->loadStatus(), RentScreen::LoadStatus::loaded, kTimeout);
        QVERIFY(screen->bannerTexts().isEmpty());
        QCOMPARE(int(rowOf(*screen, QStringLiteral("Ravi Kumar"))->badge()->status()), yesterdaysRent);
        QCOMPARE(int(rowOf(*screen, QStringLiteral("Vikram Shah"))->badge()->status()), todaysRent);
        // A charge stored as partial stays partial whatever the day.
        QCOMPARE(rowOf(*screen, QStringLiteral("Asha Rao"))->badge()->status(), AppStatus::partial);
        // The generation ran on the back end's day: still one rent charge for Vikram.
        QCOMPARE(LedgerSeed::sqlValue(QStringLiteral("select count(*) from public.rent_charges where tenancy_id = '%1'")
                                          .arg(m_vikram.tenancyId)),
                 QStringLiteral("1"));
    }

private:
    // The session and the day are set in initTestCase. The four tenancies below are filled by
    // seed(), and later tests use the ids of Vikram and Meena.
    LiveSignIn::Owner m_session;
    QDate m_today;
    LedgerSeed::Tenancy m_asha;
    LedgerSeed::Tenancy m_vikram;
    LedgerSeed::Tenancy m_meena;
    LedgerSeed::Tenancy m_ravi;
};

// Supplies main() with the application object and runs the slots. The moc include after it is
// needed because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(LiveTestRentScreen)
#include "live_test_rent_screen.moc"
