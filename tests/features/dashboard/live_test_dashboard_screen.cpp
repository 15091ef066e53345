// The dashboard against the local back end: a new owner on the shared client
// with a small portfolio whose rent falls in the current month.

#include "app/navigation/shell_navigation_intent.h"
#include "app/ulmora_app.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icons.h"
#include "core/widgets/linear_progress.h"
#include "core/widgets/responsive_grid.h"
#include "features/dashboard/presentation/attention_item_row.h"
#include "features/dashboard/presentation/collection_progress_card.h"
#include "features/dashboard/presentation/dashboard_kpi_card.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/dashboard/presentation/recent_payment_row.h"
#include "features/dashboard/presentation/unit_status_card.h"
#include "features/utilities/presentation/meter_reading_queue_screen.h"
#include "platform/clock/clock.h"
#include "platform/ui/navigator.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/supabase_initializer.h"
#include "support/await_task.h"
#include "support/ledger_seed.h"
#include "support/live_sign_in.h"
#include "support/program_clock.h"

#include <QLocale>
#include <QTest>

namespace {

constexpr int kTimeout = 20000;

DashboardKpiCard* kpi(QWidget* dashboard, const QString& caption)
{
    for (DashboardKpiCard* card : dashboard->findChildren<DashboardKpiCard*>()) {
        if (card->caption() == caption) {
            return card;
        }
    }
    return nullptr;
}

int columnsAt(QWidget* dashboard, const char* row, int width)
{
    auto* grid = static_cast<ResponsiveGrid*>(dashboard->findChild<QWidget*>(QString::fromLatin1(row))->layout());
    return grid->columnsForWidth(width);
}

} // namespace

class LiveTestDashboardScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { ShellNavigationIntent::destination().set(std::nullopt); }

    void figuresOfThisMonth()
    {
        const LiveSignIn::Owner owner = LiveSignIn::sharedOwner(QStringLiteral("dashboard"));
        const QString ws = owner.workspaceId;
        const LedgerSeed::Tenancy asha = LedgerSeed::addTenancy(ws, QDate(2024, 1, 1), 1000000);
        LedgerSeed::addVacantUnit(ws);
        SupabaseClient& client = SupabaseInitializer::client();
        SupabaseRentChargeRepository rentCharges(client);
        SupabasePaymentRepository payments(client);
        const QDate firstOfMonth = Clock::today().addDays(1 - Clock::today().day());
        // Last month unpaid; this month 10,000.00 due and 7,500.50 paid.
        awaitTask(rentCharges.createRentCharge(ws, asha.tenancyId, 500000, firstOfMonth.addMonths(-1)));
        const RentCharge march = awaitTask(rentCharges.createRentCharge(ws, asha.tenancyId, 1000000, firstOfMonth));
        awaitTask(
            payments.recordPaymentWithAllocations(ws, asha.tenancyId, 750050, PaymentMethod::upi, Clock::now(), {},
                                                  {PaymentAllocationLine{PayableChargeType::rent, march.id, 750050}}));

        UlmoraApp window;
        auto* page = new DashboardScreen;
        window.setHome(page);
        window.resize(1300, 900);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(page->status(), DashboardScreen::LoadStatus::loaded, kTimeout);
        QWidget* dashboard = page->dashboard();
        QVERIFY(dashboard);

        for (DashboardKpiCard* card : dashboard->findChildren<DashboardKpiCard*>()) {
            QVERIFY2(Icons::has(card->symbol()), qPrintable(card->symbol()));
        }
        DashboardKpiCard* collected = kpi(dashboard, QStringLiteral("RENT COLLECTED"));
        QCOMPARE(collected->value(), QStringLiteral("₹7,500"));
        QCOMPARE(collected->notes(), (QStringList{QStringLiteral("of ₹10,000"), QStringLiteral("75% collected")}));
        QVERIFY(collected->isEmphasised());
        QCOMPARE(collected->progress()->fraction(), 0.75);
        DashboardKpiCard* pending = kpi(dashboard, QStringLiteral("PENDING RENT"));
        QCOMPARE(pending->value(), QStringLiteral("₹2,499"));
        QCOMPARE(pending->notes(), QStringList{QStringLiteral("0 tenants")}); // the tenancy's worst status is overdue
        QVERIFY(!pending->progress());
        DashboardKpiCard* overdue = kpi(dashboard, QStringLiteral("OVERDUE RENT"));
        QCOMPARE(overdue->value(), QStringLiteral("₹5,000"));
        QCOMPARE(overdue->notes(), QStringList{QStringLiteral("1 tenants")});
        DashboardKpiCard* units = kpi(dashboard, QStringLiteral("OCCUPIED UNITS"));
        QCOMPARE(units->value(), QStringLiteral("1"));
        QCOMPARE(units->notes(), QStringList{QStringLiteral("of 2 units")});

        auto* collection = dashboard->findChild<CollectionProgressCard*>();
        QCOMPARE(collection->figure(QStringLiteral("Expected")), QStringLiteral("₹10,000"));
        QCOMPARE(collection->figure(QStringLiteral("Collection")), QStringLiteral("75%"));
        auto* unitStatus = dashboard->findChild<UnitStatusCard*>();
        QCOMPARE(unitStatus->legend(QStringLiteral("Occupied")), QStringLiteral("1 • 50%"));

        const QList<RecentPaymentRow*> paymentRows = dashboard->findChildren<RecentPaymentRow*>();
        QCOMPARE(paymentRows.size(), 1);
        QCOMPARE(paymentRows[0]->shownAmount(), QStringLiteral("₹7,500"));
        QCOMPARE(paymentRows[0]->shownMethod(), QStringLiteral("UPI"));
        QCOMPARE(paymentRows[0]->shownWhen(), QStringLiteral("Today"));

        // Breakpoints: four KPI cards a row from 1000, two from 640; the card pairs
        // side by side from 760.
        QCOMPARE(columnsAt(dashboard, "kpiGrid", 1000), 4);
        QCOMPARE(columnsAt(dashboard, "kpiGrid", 999), 2);
        QCOMPARE(columnsAt(dashboard, "kpiGrid", 639), 1);
        QCOMPARE(columnsAt(dashboard, "collectionRow", 760), 2);
        QCOMPARE(columnsAt(dashboard, "activityRow", 759), 1);

        // Any needs-attention row leads to Rent.
        const QList<AttentionItemRow*> attention = dashboard->findChildren<AttentionItemRow*>();
        QCOMPARE(attention.size(), 1);
        QCOMPARE(attention[0]->item().tenantName, QStringLiteral("Asha Rao"));
        QTest::mouseClick(attention[0], Qt::LeftButton);
        QCOMPARE(ShellNavigationIntent::destination().value(), std::optional<AppDestinationId>(AppDestinationId::rent));
    }

    // A machine in another time zone sees the business day a day earlier or later: the days
    // overdue and the day of a payment are counted from the program's own day.
    void countsDaysFromTheProgramsDay_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("overdue");   // rent due three days before the business day
        QTest::addColumn<bool>("paidTomorrow"); // a payment of the business day
        QTest::newRow("a day behind") << -1 << QStringLiteral("2 days overdue") << true;
        QTest::newRow("a day ahead") << 1 << QStringLiteral("4 days overdue") << false;
    }
    void countsDaysFromTheProgramsDay()
    {
        QFETCH(int, days);
        QFETCH(QString, overdue);
        QFETCH(bool, paidTomorrow);
        const LiveSignIn::Owner owner = LiveSignIn::sharedOwner(QStringLiteral("dashboard-day-%1").arg(days + 1));
        const QString ws = owner.workspaceId;
        const QDate businessDay = LedgerSeed::businessToday();
        const LedgerSeed::Tenancy asha = LedgerSeed::addTenancy(ws, businessDay.addMonths(-2), 1000000);
        SupabaseClient& client = SupabaseInitializer::client();
        SupabaseRentChargeRepository rentCharges(client);
        SupabasePaymentRepository payments(client);
        awaitTask(rentCharges.createRentCharge(ws, asha.tenancyId, 500000, businessDay.addDays(-3)));
        const RentCharge older =
            awaitTask(rentCharges.createRentCharge(ws, asha.tenancyId, 300000, businessDay.addDays(-10)));
        awaitTask(payments.recordPaymentWithAllocations(
            ws, asha.tenancyId, 300000, PaymentMethod::cash, QDateTime(businessDay, QTime(9, 0)), {},
            {PaymentAllocationLine{PayableChargeType::rent, older.id, 300000}}));

        const ClockOverride clock = ProgramClock::onBusinessDay(days);
        UlmoraApp window;
        auto* page = new DashboardScreen;
        window.setHome(page);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(page->status(), DashboardScreen::LoadStatus::loaded, kTimeout);
        const QList<AttentionItemRow*> attention = page->dashboard()->findChildren<AttentionItemRow*>();
        QCOMPARE(attention.size(), 1);
        QCOMPARE(attention[0]->item().label, overdue);
        const QList<RecentPaymentRow*> paymentRows = page->dashboard()->findChildren<RecentPaymentRow*>();
        QCOMPARE(paymentRows.size(), 1);
        QCOMPARE(paymentRows[0]->shownWhen(),
                 paidTomorrow ? QLocale(QLocale::English).toString(businessDay, QStringLiteral("d MMM yyyy"))
                              : QStringLiteral("Yesterday"));
    }

    void meterReadingsOpenOverTheDashboardWithoutAReload()
    {
        LiveSignIn::sharedOwner(QStringLiteral("dashboard-meters"));
        UlmoraApp window;
        auto* page = new DashboardScreen;
        window.setHome(page);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(page->status(), DashboardScreen::LoadStatus::loaded, kTimeout);
        QPointer<QWidget> shown = page->dashboard();
        shown->findChild<AppButton*>(QStringLiteral("meterReadingsButton"))->click();
        QPointer<MeterReadingQueueScreen> queue =
            qobject_cast<MeterReadingQueueScreen*>(window.navigator()->topRoute());
        QVERIFY(queue);
        QTRY_COMPARE_WITH_TIMEOUT(queue->loadStatus(), MeterReadingQueueScreen::LoadStatus::loaded, kTimeout);
        queue->dismiss();
        QTRY_VERIFY(!queue);
        QCOMPARE(window.navigator()->topRoute(), static_cast<Route*>(page));
        QCOMPARE(page->status(), DashboardScreen::LoadStatus::loaded);
        QCOMPARE(page->dashboard(), shown.data());
    }
};

QTEST_MAIN(LiveTestDashboardScreen)
#include "live_test_dashboard_screen.moc"
