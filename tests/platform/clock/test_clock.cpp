// The program's clock: the wall clock unless a test or tool sets it, the machine's local date as
// the program's day (a day behind or ahead of the back end's business day in other zones), and
// overrides that end in order.
#include "platform/clock/clock.h"

#include <QTest>
#include <QTimeZone>

#include <ctime>
#include <optional>

namespace {

// The back end's business day: the landlord's local date.
const QTimeZone kBusinessZone("Asia/Kolkata");

void useTimeZone(const QByteArray& zone)
{
    qputenv("TZ", zone);
    tzset();
}

} // namespace

class TestClock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_zone = qgetenv("TZ"); }
    void cleanup()
    {
        if (m_zone.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_zone);
        tzset();
    }

    void withoutAnOverrideItIsTheWallClock()
    {
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime now = Clock::now();
        const QDate today = Clock::today();
        const QDateTime utc = Clock::nowUtc();
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY(before <= now && now <= after);
        QVERIFY(today == before.date() || today == after.date());
        QCOMPARE(utc.timeSpec(), Qt::UTC);
        QVERIFY(before <= utc && utc <= after);
    }

    void frozenStandsStill()
    {
        const QDateTime moment(QDate(2026, 3, 5), QTime(23, 59, 30));
        const ClockOverride clock = ClockOverride::frozenAt(moment);
        QCOMPARE(Clock::now(), moment);
        QCOMPARE(Clock::today(), QDate(2026, 3, 5));
        QCOMPARE(Clock::nowUtc(), moment.toUTC());
        QCOMPARE(Clock::nowUtc().timeSpec(), Qt::UTC);
        QCOMPARE(Clock::now(), moment);
    }

    void shiftedRunsWithTheWallClock_data()
    {
        QTest::addColumn<int>("days");
        QTest::newRow("a day behind") << -1;
        QTest::newRow("a day ahead") << 1;
        QTest::newRow("a month ahead") << 31;
    }
    void shiftedRunsWithTheWallClock()
    {
        QFETCH(int, days);
        const QDateTime before = QDateTime::currentDateTime();
        const ClockOverride clock = ClockOverride::shiftedByDays(days);
        const QDateTime now = Clock::now();
        const QDate today = Clock::today();
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY(before.addDays(days) <= now && now <= after.addDays(days));
        QVERIFY(today == before.date().addDays(days) || today == after.date().addDays(days));
    }

    // An override made while another lives sets the clock until it ends; then the earlier one
    // holds again, and the wall clock once that ends too. A moved override ends once.
    void overridesEndInTurn()
    {
        const QDateTime first(QDate(2025, 1, 31), QTime(10, 0));
        const QDateTime second(QDate(2025, 2, 1), QTime(8, 0));
        std::optional<ClockOverride> outer(ClockOverride::frozenAt(first));
        {
            ClockOverride inner = ClockOverride::frozenAt(second);
            QCOMPARE(Clock::now(), second);
            const ClockOverride moved(std::move(inner));
            QCOMPARE(Clock::now(), second);
        }
        QCOMPARE(Clock::now(), first);
        outer.reset();
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY(qAbs(Clock::now().secsTo(after)) < 60);
    }

    // The program's day is the machine's local date at that moment, not the business day's zone
    // nor UTC: a machine far from India sees the back end's day a day earlier or later.
    void theProgramsDayIsTheMachinesLocalDate_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QDate>("programDay");
        QTest::addColumn<int>("daysFromTheBusinessDay");
        const QDateTime evening(QDate(2026, 3, 5), QTime(20, 0), Qt::UTC);
        const QDateTime noon(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);
        QTest::newRow("Honolulu in India's early morning: a day behind")
            << QByteArray("Pacific/Honolulu") << evening << QDate(2026, 3, 5) << -1;
        QTest::newRow("UTC after 18:30: a day behind") << QByteArray("UTC") << evening << QDate(2026, 3, 5) << -1;
        QTest::newRow("Kiritimati in India's afternoon: a day ahead")
            << QByteArray("Pacific/Kiritimati") << noon << QDate(2026, 3, 6) << 1;
        QTest::newRow("India itself") << QByteArray("Asia/Kolkata") << evening << QDate(2026, 3, 6) << 0;
        QTest::newRow("Honolulu in India's evening: the same day")
            << QByteArray("Pacific/Honolulu") << noon << QDate(2026, 3, 5) << 0;
    }
    void theProgramsDayIsTheMachinesLocalDate()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, moment);
        QFETCH(QDate, programDay);
        QFETCH(int, daysFromTheBusinessDay);
        useTimeZone(zone);
        const ClockOverride clock = ClockOverride::frozenAt(moment.toLocalTime());
        QCOMPARE(Clock::today(), programDay);
        QCOMPARE(Clock::now().timeSpec(), Qt::LocalTime);
        QCOMPARE(Clock::nowUtc(), moment);
        const QDate businessDay = moment.toTimeZone(kBusinessZone).date();
        QCOMPARE(businessDay.daysTo(Clock::today()), qint64(daysFromTheBusinessDay));
    }

private:
    QByteArray m_zone;
};

QTEST_GUILESS_MAIN(TestClock)
#include "test_clock.moc"
