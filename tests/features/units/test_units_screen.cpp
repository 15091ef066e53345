#include "app/navigation/shell_navigation_intent.h"
#include "app/theme/app_theme.h"
#include "app/ulmora_app.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/error_state_card.h"
#include "core/widgets/stat_tile.h"
#include "features/units/presentation/unit_row.h"
#include "features/units/presentation/units_screen.h"
#include "features/units/presentation/units_summary_strip.h"
#include "platform/ui/navigator.h"
#include "platform/ui/popup_menu_button.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

RentalUnit unit(const QString& label, UnitOccupancyStatus occupancy, std::optional<QString> tenant = std::nullopt,
                qint64 rent = 0)
{
    RentalUnit u;
    u.id = QStringLiteral("unit-") + label;
    u.propertyId = QStringLiteral("property-1");
    u.propertyName = QStringLiteral("Lakeview");
    u.label = label;
    u.monthlyRent = rent;
    u.occupancy = occupancy;
    u.tenantFullName = std::move(tenant);
    if (occupancy == UnitOccupancyStatus::occupied) {
        u.activeTenancyId = QStringLiteral("tenancy-") + label;
    }
    return u;
}

} // namespace

// The units page's parts, and the page while the back-end client has not started (no sign-in).
class TestUnitsScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::apply(*qApp); }

    void withoutAClientItAsksToSignIn()
    {
        ShellNavigationIntent::unitsPropertyFilter().set(QStringLiteral("property-1"));
        UlmoraApp window;
        auto* page = new UnitsScreen;
        window.setHome(page);
        window.show();
        // The pending filter is taken for this visit and cleared for later ones.
        QCOMPARE(page->propertyFilterId(), std::optional<QString>(QStringLiteral("property-1")));
        QCOMPARE(ShellNavigationIntent::unitsPropertyFilter().value(), std::nullopt);
        QCOMPARE(page->status(), UnitsScreen::LoadStatus::error);
        QVERIFY(page->errorCard()->isVisible());
        QCOMPARE(page->errorCard()->message(), QStringLiteral("Sign in to see your units."));
        QVERIFY(page->errorCard()->retryButton()->isVisible());
        QVERIFY(!page->addButton()->isVisible());
        QVERIFY(!page->unitsContent()->isVisible());

        page->errorCard()->retryButton()->click();
        QCOMPARE(page->status(), UnitsScreen::LoadStatus::error);
        QCOMPARE(page->errorCard()->message(), QStringLiteral("Sign in to see your units."));
        // Adding, starting a tenancy and the meter reading need a loaded workspace.
        page->addUnit();
        page->tapUnit(unit(QStringLiteral("101"), UnitOccupancyStatus::vacant));
        page->startMeterReading(unit(QStringLiteral("101"), UnitOccupancyStatus::vacant));
        QCOMPARE(window.navigator()->routeCount(), 1);
    }

    void rowText_data()
    {
        QTest::addColumn<bool>("showProperty");
        QTest::addColumn<std::optional<QString>>("tenant");
        QTest::addColumn<QString>("detail");
        QTest::newRow("property and tenant")
            << true << std::optional<QString>(QStringLiteral("Zara Khan")) << QStringLiteral("Lakeview • Zara Khan");
        QTest::newRow("property, no tenant")
            << true << std::optional<QString>() << QStringLiteral("Lakeview • No active tenancy");
        QTest::newRow("tenant alone") << false << std::optional<QString>(QStringLiteral("Zara Khan"))
                                      << QStringLiteral("Zara Khan");
        QTest::newRow("no tenant alone") << false << std::optional<QString>() << QStringLiteral("No active tenancy");
    }
    void rowText()
    {
        QFETCH(bool, showProperty);
        QFETCH(std::optional<QString>, tenant);
        QFETCH(QString, detail);
        const UnitOccupancyStatus occupancy = tenant ? UnitOccupancyStatus::occupied : UnitOccupancyStatus::vacant;
        UnitRow row(unit(QStringLiteral("101"), occupancy, tenant, 1234567), showProperty, {});
        QCOMPARE(row.labelText()->text(), QStringLiteral("101"));
        QCOMPARE(row.detailText()->text(), detail);
        // The listed rent is whole rupees, grouped the Indian way.
        QCOMPARE(row.rentText()->text(), QStringLiteral("₹12,34,567/mo"));
        QCOMPARE(row.badge()->status(), tenant ? AppStatus::occupied : AppStatus::vacant);
    }

    void rowMenuRunsEachAction()
    {
        QStringList ran;
        UnitRowActions actions;
        actions.tap = [&ran] { ran << QStringLiteral("tap"); };
        actions.edit = [&ran] { ran << QStringLiteral("edit"); };
        actions.utilities = [&ran] { ran << QStringLiteral("utilities"); };
        actions.meterReading = [&ran] { ran << QStringLiteral("meter"); };
        actions.securityDeposit = [&ran] { ran << QStringLiteral("deposit"); };
        actions.archive = [&ran] { ran << QStringLiteral("archive"); };
        UnitRow row(unit(QStringLiteral("101"), UnitOccupancyStatus::vacant), true, actions);
        QStringList entries;
        for (QAction* action : row.menuButton()->menu()->actions()) {
            entries << action->text();
            action->trigger();
        }
        QCOMPARE(entries, (QStringList{QStringLiteral("Edit"), QStringLiteral("Utilities"),
                                       QStringLiteral("Enter Meter Reading"), QStringLiteral("Security Deposit"),
                                       QStringLiteral("Archive")}));
        QCOMPARE(ran, (QStringList{QStringLiteral("edit"), QStringLiteral("utilities"), QStringLiteral("meter"),
                                   QStringLiteral("deposit"), QStringLiteral("archive")}));
        row.resize(400, 64);
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(20, 32));
        QCOMPARE(ran.last(), QStringLiteral("tap"));
    }

    void summaryCountsEveryUnit()
    {
        const QList<RentalUnit> units{unit(QStringLiteral("101"), UnitOccupancyStatus::occupied, QStringLiteral("A")),
                                      unit(QStringLiteral("102"), UnitOccupancyStatus::vacant),
                                      unit(QStringLiteral("103"), UnitOccupancyStatus::vacant),
                                      unit(QStringLiteral("104"), UnitOccupancyStatus::occupied, QStringLiteral("B")),
                                      unit(QStringLiteral("105"), UnitOccupancyStatus::vacant)};
        UnitsSummaryStrip strip(units);
        QStringList shown;
        for (StatTile* tile : strip.tiles()) {
            shown << tile->caption() + QLatin1Char('=') + tile->value() + QLatin1Char(' ') + tile->tileColor().name();
        }
        QCOMPARE(shown, (QStringList{QStringLiteral("Total=5 #2563eb"), QStringLiteral("Occupied=2 #0d9457"),
                                     QStringLiteral("Vacant=3 #57606f")}));

        UnitsSummaryStrip empty({});
        QCOMPARE(empty.tiles().first()->value(), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestUnitsScreen)
#include "test_units_screen.moc"
