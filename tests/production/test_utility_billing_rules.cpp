#include "production/meter_reading_status.h"
#include "production/utility_billing_rules.h"

#include <QTest>

#include <limits>

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

UtilityCharge bill(const QDate& start, const QDate& end, std::optional<qint64> current = 5000,
                   std::optional<QString> meter = QStringLiteral("M-1"))
{
    UtilityCharge b;
    b.periodStart = start;
    b.periodEnd = end;
    b.currentReadingMilliUnits = current;
    b.meterNumberSnapshot = meter;
    return b;
}

UtilityConfig config(UtilityBillingMode mode, std::optional<QString> meter)
{
    UtilityConfig c;
    c.billingMode = mode;
    c.meterNumber = meter;
    return c;
}

} // namespace

Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<UtilityCharge>)
Q_DECLARE_METATYPE(UtilityConfig)
Q_DECLARE_METATYPE(MeterReadingStatus)

class TestUtilityBillingRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void meteredTotal_data()
    {
        QTest::addColumn<qint64>("current");
        QTest::addColumn<qint64>("previous");
        QTest::addColumn<qint64>("rate");
        QTest::addColumn<std::optional<qint64>>("fixed");
        QTest::addColumn<std::optional<qint64>>("expected");
        const std::optional<qint64> none;
        QTest::newRow("worked example") << qint64(1'123'456) << qint64(1'000'000) << qint64(850) << none
                                        << std::optional<qint64>(104'938);
        QTest::newRow("half up") << qint64(1500) << qint64(0) << qint64(1) << none << std::optional<qint64>(2);
        QTest::newRow("half away from zero below")
            << qint64(0) << qint64(1500) << qint64(1) << none << std::optional<qint64>(-2);
        QTest::newRow("just below half") << qint64(1499) << qint64(0) << qint64(1) << none << std::optional<qint64>(1);
        QTest::newRow("negative just below half")
            << qint64(0) << qint64(1499) << qint64(1) << none << std::optional<qint64>(-1);
        QTest::newRow("half a paisa") << qint64(500) << qint64(0) << qint64(1) << none << std::optional<qint64>(1);
        QTest::newRow("under half a paisa")
            << qint64(499) << qint64(0) << qint64(1) << none << std::optional<qint64>(0);
        QTest::newRow("fixed charge added") << qint64(2000) << qint64(1000) << qint64(850)
                                            << std::optional<qint64>(5000) << std::optional<qint64>(5850);
        QTest::newRow("no consumption, fixed only")
            << qint64(7) << qint64(7) << qint64(850) << std::optional<qint64>(5000) << std::optional<qint64>(5000);
        // Products far beyond 64 bits are computed exactly.
        QTest::newRow("large reading times rate") << qint64(9'000'000'000'000'000) << qint64(0) << qint64(1'000) << none
                                                  << std::optional<qint64>(9'000'000'000'000'000);
        QTest::newRow("largest reading at a rate of 1000")
            << kMax << qint64(0) << qint64(1000) << none << std::optional<qint64>(kMax);
        QTest::newRow("consumption beyond 64 bits")
            << kMin << kMax << qint64(1) << none << std::optional<qint64>(-18'446'744'073'709'552);
        QTest::newRow("total beyond 64 bits") << kMax << qint64(0) << qint64(1001) << none << none;
        QTest::newRow("fixed charge pushes beyond 64 bits")
            << kMax << qint64(0) << qint64(1000) << std::optional<qint64>(1) << none;
    }
    void meteredTotal()
    {
        QFETCH(qint64, current);
        QFETCH(qint64, previous);
        QFETCH(qint64, rate);
        QFETCH(std::optional<qint64>, fixed);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(calculateMeteredTotalMinorUnits(current, previous, rate, fixed), expected);
    }

    void periodEnd_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::newRow("leap February") << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("common February") << QDate(2025, 2, 10) << QDate(2025, 2, 28);
        QTest::newRow("December ends the year") << QDate(2026, 12, 15) << QDate(2026, 12, 31);
        QTest::newRow("start on the last day") << QDate(2026, 1, 31) << QDate(2026, 1, 31);
        QTest::newRow("thirty days") << QDate(2026, 4, 1) << QDate(2026, 4, 30);
    }
    void periodEnd()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QCOMPARE(utilityBillingPeriodEnd(start), end);
    }

    void nextPeriod_data()
    {
        QTest::addColumn<std::optional<UtilityCharge>>("latest");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("nextStart");
        QTest::addColumn<QDate>("nextEnd");
        QTest::addColumn<bool>("current");
        QTest::newRow("after a January bill") << std::optional(bill(QDate(2026, 1, 1), QDate(2026, 1, 31)))
                                              << QDate(2026, 2, 10) << QDate(2026, 2, 1) << QDate(2026, 2, 28) << true;
        QTest::newRow("across the year end") << std::optional(bill(QDate(2026, 12, 1), QDate(2026, 12, 31)))
                                             << QDate(2027, 1, 31) << QDate(2027, 1, 1) << QDate(2027, 1, 31) << true;
        QTest::newRow("a whole period ended unbilled")
            << std::optional(bill(QDate(2026, 2, 1), QDate(2026, 2, 28))) << QDate(2026, 4, 10) << QDate(2026, 3, 1)
            << QDate(2026, 3, 31) << false;
        QTest::newRow("the day after the next period ends")
            << std::optional(bill(QDate(2026, 3, 1), QDate(2026, 3, 31))) << QDate(2026, 5, 1) << QDate(2026, 4, 1)
            << QDate(2026, 4, 30) << false;
        QTest::newRow("no bill: this month")
            << std::optional<UtilityCharge>() << QDate(2026, 4, 10) << QDate(2026, 4, 1) << QDate(2026, 4, 30) << true;
    }
    void nextPeriod()
    {
        QFETCH(std::optional<UtilityCharge>, latest);
        QFETCH(QDate, today);
        QFETCH(QDate, nextStart);
        QFETCH(QDate, nextEnd);
        QFETCH(bool, current);
        const UtilityCharge* latestBill = latest ? &*latest : nullptr;
        const QDate start = nextUtilityBillingPeriodStart(latestBill, today);
        QCOMPARE(start, nextStart);
        QCOMPARE(utilityBillingPeriodEnd(start), nextEnd);
        QCOMPARE(isNextUtilityBillingPeriodCurrent(latestBill, today), current);
    }

    void alreadyBilled_data()
    {
        QTest::addColumn<std::optional<UtilityCharge>>("latest");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("billed");
        const auto april = std::optional(bill(QDate(2026, 4, 1), QDate(2026, 4, 30)));
        QTest::newRow("inside") << april << QDate(2026, 4, 10) << true;
        QTest::newRow("first day") << april << QDate(2026, 4, 1) << true;
        QTest::newRow("last day") << april << QDate(2026, 4, 30) << true;
        QTest::newRow("day after") << april << QDate(2026, 5, 1) << false;
        QTest::newRow("before it starts") << april << QDate(2026, 3, 31) << false;
        QTest::newRow("no bill") << std::optional<UtilityCharge>() << QDate(2026, 4, 10) << false;
    }
    void alreadyBilled()
    {
        QFETCH(std::optional<UtilityCharge>, latest);
        QFETCH(QDate, today);
        QFETCH(bool, billed);
        QCOMPARE(isCurrentPeriodAlreadyBilled(latest ? &*latest : nullptr, today), billed);
    }

    void status_data()
    {
        QTest::addColumn<UtilityConfig>("config");
        QTest::addColumn<std::optional<UtilityCharge>>("latest");
        QTest::addColumn<bool>("vacant");
        QTest::addColumn<MeterReadingStatus>("expected");
        QTest::addColumn<bool>("canChain");
        const auto metered = config(UtilityBillingMode::metered, QStringLiteral("M-1"));
        const auto march = std::optional(bill(QDate(2026, 3, 1), QDate(2026, 3, 31)));
        const auto none = std::optional<UtilityCharge>();
        using M = MeterReadingStatus;
        // Today is 10 April 2026.
        QTest::newRow("vacant before anything")
            << config(UtilityBillingMode::fixed, std::nullopt) << march << true << M::vacant << false;
        QTest::newRow("fixed billing") << config(UtilityBillingMode::fixed, QStringLiteral("M-1")) << march << false
                                       << M::complete << false;
        QTest::newRow("no meter number") << config(UtilityBillingMode::metered, std::nullopt) << march << false
                                         << M::setupRequired << false;
        QTest::newRow("empty meter number is set up")
            << config(UtilityBillingMode::metered, QString(""))
            << std::optional(bill(QDate(2026, 3, 1), QDate(2026, 3, 31), 5000, QString(""))) << false << M::ready
            << true;
        QTest::newRow("chains from March") << metered << march << false << M::ready << true;
        QTest::newRow("April already billed")
            << metered << std::optional(bill(QDate(2026, 4, 1), QDate(2026, 4, 30))) << false << M::complete << true;
        QTest::newRow("March left unbilled") << metered << std::optional(bill(QDate(2026, 2, 1), QDate(2026, 2, 28)))
                                             << false << M::advancedRequired << true;
        QTest::newRow("meter replaced") << metered
                                        << std::optional(
                                               bill(QDate(2026, 3, 1), QDate(2026, 3, 31), 5000, QStringLiteral("M-0")))
                                        << false << M::advancedRequired << false;
        QTest::newRow("bill without a current reading")
            << metered << std::optional(bill(QDate(2026, 3, 1), QDate(2026, 3, 31), std::nullopt)) << false
            << M::advancedRequired << false;
        QTest::newRow("bill without a meter snapshot")
            << metered << std::optional(bill(QDate(2026, 3, 1), QDate(2026, 3, 31), 5000, std::nullopt)) << false
            << M::advancedRequired << false;
        QTest::newRow("first bill needs the full form") << metered << none << false << M::advancedRequired << false;
    }
    void status()
    {
        QFETCH(UtilityConfig, config);
        QFETCH(std::optional<UtilityCharge>, latest);
        QFETCH(bool, vacant);
        QFETCH(MeterReadingStatus, expected);
        QFETCH(bool, canChain);
        const UtilityCharge* latestBill = latest ? &*latest : nullptr;
        QCOMPARE(determineMeterReadingStatus(config, latestBill, QDate(2026, 4, 10), vacant), expected);
        QCOMPARE(canQuickChainMeterReading(config, latestBill), canChain);
    }
};

QTEST_GUILESS_MAIN(TestUtilityBillingRules)
#include "test_utility_billing_rules.moc"
