#include "app/navigation/desktop_shell.h"
#include "app/navigation/desktop_sidebar.h"
#include "app/navigation/desktop_top_bar.h"
#include "app/navigation/destination_placeholder_page.h"
#include "app/navigation/member_badge.h"
#include "app/navigation/member_initials.h"
#include "app/navigation/shell_navigation_intent.h"
#include "app/navigation/sidebar_item.h"
#include "core/widgets/app_button.h"
#include "core/widgets/elided_label.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/rent/presentation/rent_screen.h"
#include "features/reports/presentation/reports_screen.h"
#include "features/units/presentation/units_screen.h"

#include <QLabel>
#include <QTest>

Q_DECLARE_METATYPE(AppDestinationId)

class TestDesktopShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        ShellNavigationIntent::destination().set(std::nullopt);
        ShellNavigationIntent::unitsPropertyFilter().set(std::nullopt);
    }

    void compactBelow980_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        QTest::newRow("979") << 979 << true;
        QTest::newRow("980") << 980 << false;
    }
    void compactBelow980()
    {
        QFETCH(int, width);
        QFETCH(bool, compact);
        DesktopShell shell;
        shell.resize(width, 700);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        QCOMPARE(shell.width(), width);
        DesktopSidebar* sidebar = shell.sidebar();
        QCOMPARE(sidebar->isCompact(), compact);
        QCOMPARE(sidebar->width(), compact ? 76 : 232);
        for (const AppDestinationId id :
             {AppDestinationId::dashboard, AppDestinationId::rent, AppDestinationId::settings}) {
            SidebarItem* item = sidebar->item(id);
            QCOMPARE(item->toolTip(), compact ? appDestination(id).label : QString());
            QCOMPARE(item->shownLabel(), compact ? QString() : appDestination(id).label);
        }
        QCOMPARE(sidebar->productName()->isVisible(), !compact);
        QCOMPARE(sidebar->memberName()->isVisible(), !compact);
        QVERIFY(sidebar->memberBadge()->isVisible());
        // Without a started back end the member is the constant seed.
        QCOMPARE(sidebar->memberName()->text(), QStringLiteral("Signed in"));
        QCOMPARE(sidebar->memberBadge()->initials(), QStringLiteral("SI"));
        QVERIFY(!sidebar->memberRole()->isVisible());
    }

    void paymentButtonLabel_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("label");
        QTest::newRow("479") << 479 << "Payment";
        QTest::newRow("480") << 480 << "Record Payment";
    }
    void paymentButtonLabel()
    {
        QFETCH(int, width);
        QFETCH(QString, label);
        DesktopTopBar bar;
        bar.resize(width, 68);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(bar.recordPaymentButton()->text(), label);
    }

    void recordPaymentOnRentKeepsThePage()
    {
        DesktopShell shell;
        shell.select(AppDestinationId::rent);
        QPointer<Page> rent = shell.currentPage();
        shell.topBar()->recordPaymentButton()->click();
        QCOMPARE(shell.selected(), AppDestinationId::rent);
        QCOMPARE(shell.currentPage(), rent.data());
        QVERIFY(rent->isShown());
        QCOMPARE(ShellNavigationIntent::destination().value(), std::nullopt);
    }

    void recordPaymentOpensRent()
    {
        DesktopShell shell;
        QCOMPARE(shell.selected(), AppDestinationId::dashboard);
        QPointer<Page> dashboard = shell.currentPage();
        shell.topBar()->recordPaymentButton()->click();
        QCOMPARE(shell.selected(), AppDestinationId::rent);
        QVERIFY(shell.sidebar()->item(AppDestinationId::rent)->isSelected());
        QVERIFY(!shell.sidebar()->item(AppDestinationId::dashboard)->isSelected());
        QVERIFY(!dashboard || !dashboard->isShown());
        QCOMPARE(ShellNavigationIntent::destination().value(), std::nullopt);
    }

    void anotherDestinationGetsAFreshPage()
    {
        DesktopShell shell;
        shell.sidebar()->item(AppDestinationId::units)->click();
        QPointer<Page> firstUnits = shell.currentPage();
        shell.sidebar()->item(AppDestinationId::units)->click();
        QCOMPARE(shell.currentPage(), firstUnits.data());
        shell.sidebar()->item(AppDestinationId::tenants)->click();
        shell.sidebar()->item(AppDestinationId::units)->click();
        QVERIFY(shell.currentPage() != firstUnits.data());
        QVERIFY(!firstUnits || !firstUnits->isShown());
        QCOMPARE(shell.selected(), AppDestinationId::units);
    }

    void reportsIsTheReportsPage()
    {
        DesktopShell shell;
        shell.sidebar()->item(AppDestinationId::reports)->click();
        auto* page = qobject_cast<ReportsScreen*>(shell.currentPage());
        QVERIFY(page);
        QVERIFY(page->showTitle());
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("pageTitle"))->text(), QStringLiteral("Reports & Export"));
    }

    void dashboardIsTheDashboardPage()
    {
        DesktopShell shell;
        auto* page = qobject_cast<DashboardScreen*>(shell.currentPage());
        QVERIFY(page);
        // No back-end client has started in this test.
        QCOMPARE(page->status(), DashboardScreen::LoadStatus::error);
        QCOMPARE(page->errorText(), QStringLiteral("Sign in to see your dashboard."));
    }

    void rentIsTheRentOverview()
    {
        DesktopShell shell;
        shell.sidebar()->item(AppDestinationId::rent)->click();
        auto* page = qobject_cast<RentScreen*>(shell.currentPage());
        QVERIFY(page);
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("pageTitle"))->text(), QStringLiteral("Rent"));
        // No back-end client has started in this test.
        QCOMPARE(page->loadStatus(), RentScreen::LoadStatus::error);
        QCOMPARE(page->errorText(), QStringLiteral("Sign in to see rent."));
    }

    void goToUnitsSetsTheFilterFirst()
    {
        DesktopShell shell;
        ShellNavigationIntent::goToUnits(QStringLiteral("property-7"));
        QCOMPARE(shell.selected(), AppDestinationId::units);
        // The units page, made when the destination changed, found the filter and took it.
        auto* units = qobject_cast<UnitsScreen*>(shell.currentPage());
        QVERIFY(units);
        QCOMPARE(units->propertyFilterId(), std::optional<QString>(QStringLiteral("property-7")));
        QCOMPARE(ShellNavigationIntent::unitsPropertyFilter().value(), std::nullopt);
    }

    void intentLeftWhileNoShellListens()
    {
        ShellNavigationIntent::destination().set(AppDestinationId::reports);
        DesktopShell shell;
        QCOMPARE(shell.selected(), AppDestinationId::dashboard);
        ShellNavigationIntent::destination().set(AppDestinationId::reports); // unchanged: no notice
        QCOMPARE(shell.selected(), AppDestinationId::dashboard);
        ShellNavigationIntent::destination().set(AppDestinationId::properties);
        QCOMPARE(shell.selected(), AppDestinationId::properties);
        QCOMPARE(ShellNavigationIntent::destination().value(), std::nullopt);
    }

    void shellStopsListeningWhenGone()
    {
        const std::size_t before = ShellNavigationIntent::destination().listenerCount();
        {
            DesktopShell shell;
            QCOMPARE(ShellNavigationIntent::destination().listenerCount(), before + 1);
        }
        QCOMPARE(ShellNavigationIntent::destination().listenerCount(), before);
        ShellNavigationIntent::destination().set(AppDestinationId::rent);
        QCOMPARE(ShellNavigationIntent::destination().value(), std::optional<AppDestinationId>(AppDestinationId::rent));
    }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("three words") << "asha rao mehta"
                                     << "AR";
        QTest::newRow("two words, extra spaces") << "  Vikram \t  Singh "
                                                 << "VS";
        QTest::newRow("one word") << "asha"
                                  << "A";
        QTest::newRow("blank") << "   "
                               << "?";
        QTest::newRow("empty") << ""
                               << "?";
        QTest::newRow("accented") << QString::fromUtf8("élan vital") << QString::fromUtf8("ÉV");
        QTest::newRow("e-mail seed") << "@example.test"
                                     << "@";
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(initialsFor(name), initials);
    }
};

QTEST_MAIN(TestDesktopShell)
#include "test_desktop_shell.moc"
