/*
 * These tests run the functions that read one column, or a list of rows, out of a JSON row, and
 * check both the value read and the way bad input is refused. A test builds a row from JSON text,
 * calls a reader inside outcomeOf or outcomeKind, and compares the resulting string: "ok", or
 * "type" or "format" for a refusal, which outcomeOf follows with the message. Expected times are
 * in local time, so they hold only while the process zone is India's. The test that moves the zone
 * must therefore put it back before the next one runs.
 */
#include "production/mappers/mapper_test_support.h"
#include "production/supabase/mappers/row_reading.h"

#include <QScopeGuard>
#include <QTest>

using nlohmann::ordered_json;

// Qt Test runs a slot once for each row added by the slot of the same name ending in _data. A
// failed check returns from the slot at once, so later checks in it are not reached.
class TestRowReading : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the other slots. Without it, a row such as 10:30 UTC expected as 16:00
    // would pass or fail depending on the machine's zone.
    void initTestCase() { useIndiaAsLocalZone(); }

    // The value is JSON source text, not a number, so that 150000 and 150000.0 stay different. The
    // word "type" in the second column marks a value that must be refused.
    void integers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer") << "150000"
                                 << "150000";
        QTest::newRow("negative") << "-5"
                                  << "-5";
        // The JSON library stores a number with a point or an exponent as floating point, even
        // when its value is whole. The strict reader goes by that stored kind, so 150000.0 and 1e3
        // are refused.
        QTest::newRow("zero fraction") << "150000.0"
                                       << "type";
        QTest::newRow("fraction") << "1999.5"
                                  << "type";
        QTest::newRow("exponent") << "1e3"
                                  << "type";
        QTest::newRow("text") << "\"12\""
                              << "type";
        QTest::newRow("null") << "null"
                              << "type";
        QTest::newRow("missing") << ""
                                 << "type";
        // This is 2^64 - 1, which the library holds as an unsigned integer. It is above the qint64
        // maximum of 9223372036854775807, so asking only whether the column is an integer would
        // let it wrap to -1.
        QTest::newRow("beyond 64 bits") << "18446744073709551615"
                                        << "type";
    }
    void integers()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const ordered_json row = withColumn(json("{}"), "amount_minor_units", value);
        qint64 read = 0;
        const QString outcome = outcomeOf([&] { read = requiredInteger(row, "amount_minor_units"); });
        if (expected == QLatin1String("type")) {
            QVERIFY2(outcome.startsWith("type: "), qPrintable(outcome));
            // The message has to name the column in quotes, so that a refused row can be traced to
            // its field.
            QVERIFY2(outcome.contains("\"amount_minor_units\""), qPrintable(outcome));
        } else {
            QCOMPARE(outcome, QStringLiteral("ok"));
            QCOMPARE(read, expected.toLongLong());
        }
    }

    // The lenient counterpart of the strict reader: fractions are accepted and cut off toward
    // zero. Text and null are still refused.
    void truncatedNumbers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("integer") << "1999"
                                 << "1999";
        QTest::newRow("fraction kept off") << "1999.9"
                                           << "1999";
        // Tells truncation from rounding down: -5.5 gives -5, where a floor would give -6.
        QTest::newRow("toward zero") << "-5.5"
                                     << "-5";
        QTest::newRow("zero fraction") << "12.0"
                                       << "12";
        // 1e30 does not fit in a qint64, and converting such a double is undefined in C++, so the
        // range has to be checked before the conversion.
        QTest::newRow("too large") << "1e30"
                                   << "type";
        QTest::newRow("text") << "\"1\""
                              << "type";
        QTest::newRow("null") << "null"
                              << "type";
    }
    void truncatedNumbers()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const ordered_json row = withColumn(json("{}"), "total", value);
        qint64 read = 0;
        const QString kind = outcomeKind([&] { read = requiredTruncatedNumber(row, "total"); });
        if (expected == QLatin1String("type")) {
            QCOMPARE(kind, QStringLiteral("type"));
        } else {
            QCOMPARE(kind, QStringLiteral("ok"));
            QCOMPARE(read, expected.toLongLong());
        }
    }

    // A null and a missing column are the same to both readers: no value for the optional one, a
    // type error for the required one. A value of the wrong kind, such as the number 3, is an
    // error even for the optional reader.
    void texts()
    {
        const ordered_json row = json(R"({"name": "Asha", "phone": null, "count": 3})");
        QCOMPARE(requiredText(row, "name"), QStringLiteral("Asha"));
        QCOMPARE(optionalText(row, "phone"), std::nullopt);
        QCOMPARE(optionalText(row, "missing"), std::nullopt);
        QVERIFY(outcomeOf([&] { requiredText(row, "phone"); }).startsWith("type: Column \"phone\""));
        QVERIFY(outcomeOf([&] { requiredText(row, "missing"); }).startsWith("type: Column \"missing\""));
        QCOMPARE(outcomeKind([&] { requiredText(row, "count"); }), QStringLiteral("type"));
        QCOMPARE(outcomeKind([&] { optionalText(row, "count"); }), QStringLiteral("type"));
        // The row itself must be an object; an array is refused as a type error.
        QCOMPARE(outcomeKind([&] { requiredText(json("[]"), "name"); }), QStringLiteral("type"));
        QCOMPARE(requiredText(json(R"({"name": "Ganesh \u20b9"})"), "name"), QStringLiteral("Ganesh ₹"));
    }

    void dateTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // local time; invalid means a format error
        const QDate day(2026, 3, 5);
        QTest::newRow("date only is local midnight") << "2026-03-05" << QDateTime(day, QTime(0, 0));
        QTest::newRow("no zone keeps its fields") << "2026-03-05T10:30:00" << QDateTime(day, QTime(10, 30));
        // 10:30 UTC plus 5:30 is 16:00 in India. Of the six fraction digits the first three are
        // kept, as 123 milliseconds.
        QTest::newRow("UTC shown locally")
            << "2026-03-05T10:30:00.123456+00:00" << QDateTime(day, QTime(16, 0, 0, 123));
        QTest::newRow("Z with space separator") << "2026-03-05 10:30:00Z" << QDateTime(day, QTime(16, 0));
        // 23:00 at two hours behind UTC is 01:00 UTC on the 6th, and so 06:30 on the 6th in India:
        // the date has to move with the time.
        QTest::newRow("offset crosses midnight")
            << "2026-03-05T23:00:00-02:00" << QDateTime(QDate(2026, 3, 6), QTime(6, 30));
        // The written fields lie before 1970 but the moment after it: taken as UTC they are
        // -14,399,750 ms, and removing the offset of -5 hours gives 3,600,250 ms. The 250 ms must
        // survive the change of sign.
        QTest::newRow("offset across the start of 1970")
            << "1969-12-31T20:00:00.250-05:00" << QDateTime(QDate(1970, 1, 1), QTime(6, 30, 0, 250));
        QTest::newRow("compact offset") << "2026-03-05T10:30:00+0530" << QDateTime(day, QTime(10, 30));
        // 10:30 at +05 is 05:30 UTC, which is 11:00 in India. Reading the offset as +05:30 would
        // give 10:30.
        QTest::newRow("hours-only offset") << "2026-03-05T10:30:00+05" << QDateTime(day, QTime(11, 0));
        QTest::newRow("one fraction digit") << "2026-03-05T10:30:00.5Z" << QDateTime(day, QTime(16, 0, 0, 500));
        // Rounding would carry .999999999 into the next second, 10:30:01.
        QTest::newRow("nine fraction digits dropped, not rounded")
            << "2026-03-05T10:30:00.999999999+05:30" << QDateTime(day, QTime(10, 30, 0, 999));
        QTest::newRow("no seconds") << "2026-03-05T10:30" << QDateTime(day, QTime(10, 30));
        QTest::newRow("six-digit year") << "+002026-03-05" << QDateTime(day, QTime(0, 0));
        QTest::newRow("point without digits") << "2026-03-05T10:30:00.Z" << QDateTime();
        // An offset's hours end at 23; the instants below include +23:59, which is read.
        QTest::newRow("offset hour 24") << "2026-03-05T10:30:00+24:00" << QDateTime();
        QTest::newRow("29 February 2026 with a time") << "2026-02-29T10:30:00Z" << QDateTime();
        QTest::newRow("29 February of a leap year")
            << "2024-02-29T10:30:00Z" << QDateTime(QDate(2024, 2, 29), QTime(16, 0));
        // A century year is a leap year only when 400 divides it: 2000 has a 29 February, 1900 has
        // none.
        QTest::newRow("29 February 2000, a leap century") << "2000-02-29" << QDateTime(QDate(2000, 2, 29), QTime(0, 0));
        QTest::newRow("29 February 1900, no leap century") << "1900-02-29" << QDateTime();
        QTest::newRow("31 April") << "2026-04-31T10:30:00Z" << QDateTime();
        QTest::newRow("31 December at the last second")
            << "2026-12-31T23:59:59.999+05:30" << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999));
        QTest::newRow("year 0000") << "0000-01-01" << QDateTime();
        QTest::newRow("day 00") << "2026-03-00" << QDateTime();
        QTest::newRow("minute 60") << "2026-03-05T10:60:00Z" << QDateTime();
        QTest::newRow("second 60") << "2026-03-05T10:30:60Z" << QDateTime();
        QTest::newRow("month 13") << "2026-13-01" << QDateTime();
        QTest::newRow("30 February") << "2026-02-30" << QDateTime();
        QTest::newRow("hour 25") << "2026-03-05T25:00:00" << QDateTime();
        QTest::newRow("day first") << "05/03/2026" << QDateTime();
        // The whole text must be consumed; a valid start followed by anything unknown is refused.
        QTest::newRow("trailing text") << "2026-03-05T10:30:00 IST" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }
    void dateTimes()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const ordered_json row = {{"created_at", text.toStdString()}};
        QDateTime read;
        const QString outcome = outcomeOf([&] { read = requiredDateTime(row, "created_at"); });
        // A column read only to check it is taken or refused as the reading takes or refuses it.
        QCOMPARE(outcomeOf([&] { checkDateTime(row, "created_at"); }), outcome);
        // The column does hold text here, so a refusal is of kind "format", not "type".
        if (!expected.isValid()) {
            QVERIFY2(outcome.startsWith("format: Column \"created_at\""), qPrintable(outcome));
            return;
        }
        QCOMPARE(outcome, QStringLiteral("ok"));
        // Comparing two QDateTime values compares moments, so a result left in UTC would still
        // equal the expected one. The time spec, date and time are therefore checked one by one.
        QCOMPARE(read.timeSpec(), Qt::LocalTime);
        QCOMPARE(read.date(), expected.date());
        QCOMPARE(read.time(), expected.time());
    }

    // An instant is read straight from its fields; it comes out as the general reading of its text
    // makes it (the same moment, in local time, with the same offset), also in a zone whose clocks
    // move in the year, and on either side of a move.
    void instantsAsTheGeneralReadingMakesThem_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("text");
        // India's clocks stay put through 2026, while New York's move in March and November.
        const QList<QByteArray> zones = {"Asia/Kolkata", "America/New_York"};
        const QStringList texts = {
            "2026-03-05T10:30:00.123456+00:00",
            "2026-03-08T06:59:59.999Z",
            "2026-03-08T07:00:00Z",
            "2026-11-01T05:30:00-00:30",
            "1969-12-31T23:59:59.999Z",
            "1900-03-01T00:00:00+05:30",
            "0001-01-01T00:00:00Z",
            "9999-12-31T23:59:59.999+23:59",
            "2024-02-29 12:00:00-11:15",
        };
        // Every text is read in both zones, and the row name carries both, so a failure shows
        // which pair broke.
        for (const QByteArray& zone : zones) {
            for (const QString& text : texts)
                QTest::newRow(qPrintable(zone + ' ' + text)) << zone << text;
        }
    }
    void instantsAsTheGeneralReadingMakesThem()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, text);
        // TZ belongs to the whole process, and tzset makes the C library take up the new value.
        qputenv("TZ", zone);
        tzset();
        // A guard rather than a last line, because a failed check returns early and would leave
        // later tests in the wrong zone.
        const auto backToIndia = qScopeGuard([] { useIndiaAsLocalZone(); });
        const ordered_json row = {{"paid_at", text.toStdString()}};
        const QDateTime read = requiredDateTime(row, "paid_at");
        const QDateTime general = parseBackendDateTime(text, "paid_at");
        // Checked first, since two invalid results could otherwise agree with each other.
        QVERIFY(general.isValid());
        QCOMPARE(read.timeSpec(), general.timeSpec());
        QCOMPARE(read.toMSecsSinceEpoch(), general.toMSecsSinceEpoch());
        // 05:30 at -00:30 on 1 November is 06:00 UTC, when New York goes back from 2:00 to 1:00.
        // That 1:00 occurs twice with the same date and time, and the offset tells the two apart.
        QCOMPARE(read.offsetFromUtc(), general.offsetFromUtc());
        QCOMPARE(read.date(), general.date());
        QCOMPARE(read.time(), general.time());
        QCOMPARE(optionalDateTime(row, "paid_at"), std::optional<QDateTime>(read));
    }

    // A date may carry a time part and still be read. A day that does not exist is a format error,
    // while 20260305 without quotes is a number and so a type error.
    void calendarDates()
    {
        QCOMPARE(requiredDate(json(R"({"due_date": "2026-03-05"})"), "due_date"), QDate(2026, 3, 5));
        QCOMPARE(requiredDate(json(R"({"due_date": "2026-03-05T00:00:00+00:00"})"), "due_date"), QDate(2026, 3, 5));
        QCOMPARE(optionalDate(json(R"({"end_date": null})"), "end_date"), std::nullopt);
        QCOMPARE(outcomeKind([] { requiredDate(json(R"({"due_date": "2026-02-29"})"), "due_date"); }),
                 QStringLiteral("format"));
        QCOMPARE(outcomeKind([] { optionalDate(json(R"({"end_date": 20260305})"), "end_date"); }),
                 QStringLiteral("type"));
    }

    // A missing or null list counts as empty, but a list with one element that is not an object,
    // or an object in place of the list, is refused.
    void embeddedLists()
    {
        QVERIFY(embeddedList(json("{}"), "units").empty());
        QVERIFY(embeddedList(json(R"({"units": null})"), "units").empty());
        QCOMPARE(embeddedList(json(R"({"units": [{"id": "a"}, {"id": "b"}]})"), "units").size(), std::size_t(2));
        QCOMPARE(outcomeKind([] { embeddedList(json(R"({"units": [{"id": "a"}, 1]})"), "units"); }),
                 QStringLiteral("type"));
        QCOMPARE(outcomeKind([] { embeddedList(json(R"({"units": {"id": "a"}})"), "units"); }), QStringLiteral("type"));
    }

    // The state is matched exactly: "Active" with a capital (t2) and a row without a state (t3)
    // are passed over without an error. Of the two that match, t4 comes first.
    void activeTenancyIsTheFirstActive()
    {
        const ordered_json unit = json(R"({"tenancies": [
            {"id": "t1", "state": "ended"}, {"id": "t2", "state": "Active"}, {"id": "t3"},
            {"id": "t4", "state": "active"}, {"id": "t5", "state": "active"}]})");
        // The result is a pointer that later statements read, so the unit is kept in a named
        // variable. Null means that no tenancy is active.
        const auto* active = activeTenancy(embeddedList(unit, "tenancies"));
        QVERIFY(active);
        QCOMPARE(requiredText(*active, "id"), QStringLiteral("t4"));
        QCOMPARE(activeTenancy(embeddedList(json(R"({"tenancies": [{"state": "upcoming"}]})"), "tenancies")), nullptr);
    }

    // One bad row fails the whole reading, even when good rows stand before and after it. No
    // shortened list comes back that could pass for a complete one.
    void oneBadRowFailsTheList()
    {
        const auto readIds = [](const ordered_json& rows) {
            return mapRows(rows, [](const ordered_json& row) { return requiredText(row, "id"); });
        };
        QCOMPARE(readIds(json(R"([{"id": "a"}, {"id": "b"}])")), QList<QString>({"a", "b"}));
        QVERIFY(readIds(json("[]")).isEmpty());
        QCOMPARE(outcomeKind([&] { readIds(json(R"([{"id": "a"}, {"id": null}, {"id": "c"}])")); }),
                 QStringLiteral("type"));
        QCOMPARE(outcomeKind([&] { readIds(json(R"([{"id": "a"}, "b"])")); }), QStringLiteral("type"));
        QCOMPARE(outcomeKind([&] { readIds(json(R"({"id": "a"})")); }), QStringLiteral("type"));
    }
};

QTEST_GUILESS_MAIN(TestRowReading)
#include "test_row_reading.moc"
