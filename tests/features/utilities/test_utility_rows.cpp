// What the unit utilities page writes for a configuration and a bill, and its signed-out state.

#include "app/theme/app_theme.h"
#include "core/widgets/app_status_badge.h"
#include "features/utilities/presentation/unit_utilities_screen.h"
#include "features/utilities/presentation/widgets/utility_charge_row.h"

#include <QApplication>
#include <QTest>

namespace {

UtilityConfig config(UtilityBillingMode mode, std::optional<qint64> rate, std::optional<qint64> fixed,
                     std::optional<QString> meter)
{
    UtilityConfig c;
    c.billingMode = mode;
    c.defaultRateMinorUnits = rate;
    c.defaultFixedChargeMinorUnits = fixed;
    c.meterNumber = meter;
    return c;
}

UtilityCharge bill(UtilityBillingMode mode, std::optional<qint64> previous, std::optional<qint64> current, qint64 total,
                   std::optional<UtilityChargeStatus> status)
{
    UtilityCharge b;
    b.billingMode = mode;
    b.periodStart = QDate(2026, 3, 1);
    b.periodEnd = QDate(2026, 3, 31);
    b.previousReadingMilliUnits = previous;
    b.currentReadingMilliUnits = current;
    b.totalAmountMinorUnits = total;
    b.status = status;
    return b;
}

} // namespace

class TestUtilityRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::apply(*qApp); }

    void configSummary_data()
    {
        QTest::addColumn<UtilityConfig>("config");
        QTest::addColumn<QString>("summary");
        QTest::newRow("metered with rate and meter")
            << config(UtilityBillingMode::metered, 850, std::nullopt, QStringLiteral("MTR-7"))
            << "Metered · ₹8.50/unit · MTR-7";
        QTest::newRow("metered without either")
            << config(UtilityBillingMode::metered, std::nullopt, std::nullopt, std::nullopt)
            << "Metered · no default rate";
        QTest::newRow("fixed, whole rupees half away from zero")
            << config(UtilityBillingMode::fixed, std::nullopt, 125050, std::nullopt) << "Fixed ₹1,251/period";
        QTest::newRow("fixed without a default")
            << config(UtilityBillingMode::fixed, std::nullopt, std::nullopt, std::nullopt) << "Fixed charge";
    }

    void configSummary()
    {
        QFETCH(UtilityConfig, config);
        QFETCH(QString, summary);
        QCOMPARE(UnitUtilitiesScreen::configSummary(config), summary);
    }

    void chargeRow_data()
    {
        QTest::addColumn<UtilityCharge>("charge");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("total");
        QTest::addColumn<int>("badge"); // -1: none
        QTest::addColumn<QString>("badgeText");
        QTest::newRow("metered, unpaid") << bill(UtilityBillingMode::metered, 1200500, 1350000, 127075,
                                                 UtilityChargeStatus::unpaid)
                                         << "1200.5 → 1350 (149.5 units)"
                                         << "₹1,271" << int(AppStatus::pending) << "UNPAID";
        QTest::newRow("metered without readings, paid")
            << bill(UtilityBillingMode::metered, std::nullopt, 1350000, 5000, UtilityChargeStatus::paid) << "Metered"
            << "₹50" << int(AppStatus::paid) << "PAID";
        QTest::newRow("fixed, partial") << bill(UtilityBillingMode::fixed, std::nullopt, std::nullopt, 30000,
                                                UtilityChargeStatus::partial)
                                        << "Fixed charge"
                                        << "₹300" << int(AppStatus::partial) << "PARTIAL";
        QTest::newRow("no status, no badge")
            << bill(UtilityBillingMode::fixed, std::nullopt, std::nullopt, 30000, std::nullopt) << "Fixed charge"
            << "₹300" << -1 << "";
    }

    void chargeRow()
    {
        QFETCH(UtilityCharge, charge);
        QFETCH(QString, detail);
        QFETCH(QString, total);
        QFETCH(int, badge);
        QFETCH(QString, badgeText);
        UtilityChargeRow row(charge);
        QCOMPARE(row.periodText(), QStringLiteral("1 Mar – 31 Mar"));
        QCOMPARE(row.detailText(), detail);
        QCOMPARE(row.totalText(), total);
        QCOMPARE(row.statusBadge() != nullptr, badge >= 0);
        if (row.statusBadge()) {
            QCOMPARE(int(row.statusBadge()->status()), badge);
            QCOMPARE(row.statusBadge()->text(), badgeText);
        }
    }

    void signedOutPageAsksToSignIn()
    {
        RentalUnit unit;
        unit.id = QStringLiteral("u");
        unit.label = QStringLiteral("A-101");
        UnitUtilitiesScreen page(unit);
        QCOMPARE(page.loadStatus(), UnitUtilitiesScreen::LoadStatus::error);
        QCOMPARE(page.errorText(), QStringLiteral("Sign in to see utilities."));
    }
};

QTEST_MAIN(TestUtilityRows)
#include "test_utility_rows.moc"
