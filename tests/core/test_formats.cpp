#include "core/utils/currency_format.h"
#include "core/utils/money_format.h"
#include "features/rent/domain/receipt_formatting.h"
#include "features/reports/generation/report_document.h"
#include "production/supabase/backend_date.h"

#include <QTest>

#include <cmath>
#include <limits>

class TestFormats : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void groupIndian_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("one") << QStringLiteral("7") << QStringLiteral("7");
        QTest::newRow("three") << QStringLiteral("123") << QStringLiteral("123");
        QTest::newRow("four") << QStringLiteral("1234") << QStringLiteral("1,234");
        QTest::newRow("five") << QStringLiteral("12345") << QStringLiteral("12,345");
        QTest::newRow("six") << QStringLiteral("123456") << QStringLiteral("1,23,456");
        QTest::newRow("seven") << QStringLiteral("1234567") << QStringLiteral("12,34,567");
        QTest::newRow("eight") << QStringLiteral("12345678") << QStringLiteral("1,23,45,678");
    }
    void groupIndian()
    {
        QFETCH(QString, digits);
        QFETCH(QString, expected);
        QCOMPARE(::groupIndian(digits), expected);
    }

    void rupeeSymbolAndDecimal_data()
    {
        QTest::addColumn<qint64>("paise");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("decimal");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("₹0.00") << QStringLiteral("0.00");
        QTest::newRow("five paise") << qint64(5) << QStringLiteral("₹0.05") << QStringLiteral("0.05");
        QTest::newRow("minus one paisa") << qint64(-1) << QStringLiteral("-₹0.01") << QStringLiteral("-0.01");
        QTest::newRow("minus five paise") << qint64(-5) << QStringLiteral("-₹0.05") << QStringLiteral("-0.05");
        QTest::newRow("minus 12345") << qint64(-12345) << QStringLiteral("-₹123.45") << QStringLiteral("-123.45");
        QTest::newRow("123456789") << qint64(123456789) << QStringLiteral("₹12,34,567.89")
                                   << QStringLiteral("1234567.89");
        QTest::newRow("one thousand rupees")
            << qint64(100000) << QStringLiteral("₹1,000.00") << QStringLiteral("1000.00");
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << QStringLiteral("₹92,23,37,20,36,85,47,758.07")
                                 << QStringLiteral("92233720368547758.07");
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min()
                                  << QStringLiteral("-₹92,23,37,20,36,85,47,758.08")
                                  << QStringLiteral("-92233720368547758.08");
    }
    void rupeeSymbolAndDecimal()
    {
        QFETCH(qint64, paise);
        QFETCH(QString, symbol);
        QFETCH(QString, decimal);
        QCOMPARE(formatRupeesWithPaise(paise), symbol);
        QCOMPARE(formatPlainRupeesWithPaise(paise), decimal);
    }

    void dates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("receipt");
        QTest::addColumn<QString>("monthYear");
        QTest::newRow("5 March 2026") << QDate(2026, 3, 5) << QStringLiteral("2026-03-05")
                                      << QStringLiteral("05/03/2026") << QStringLiteral("March 2026");
        QTest::newRow("31 December 1999") << QDate(1999, 12, 31) << QStringLiteral("1999-12-31")
                                          << QStringLiteral("31/12/1999") << QStringLiteral("December 1999");
        QTest::newRow("1 January") << QDate(2025, 1, 1) << QStringLiteral("2025-01-01") << QStringLiteral("01/01/2025")
                                   << QStringLiteral("January 2025");
        QTest::newRow("short year padded") << QDate(987, 7, 9) << QStringLiteral("0987-07-09")
                                           << QStringLiteral("09/07/0987") << QStringLiteral("July 987");
    }
    void dates()
    {
        QFETCH(QDate, date);
        QFETCH(QString, iso);
        QFETCH(QString, receipt);
        QFETCH(QString, monthYear);
        QCOMPARE(ReportDocument::formatIsoDate(date), iso);
        QCOMPARE(formatReceiptDate(date), receipt);
        QCOMPARE(formatMonthYear(date), monthYear);
        QCOMPARE(dateOnly(date), iso);
        // A date-time gives its own calendar fields, whatever its time of day.
        const QDateTime late(date, QTime(23, 59, 59));
        QCOMPARE(ReportDocument::formatIsoDate(late), iso);
        QCOMPARE(formatReceiptDate(late), receipt);
        QCOMPARE(formatMonthYear(late), monthYear);
        QCOMPARE(dateOnly(late), iso);
    }

    // Years of more than four digits and years before Christ keep the general form.
    void isoDateBeyondFourDigitYears_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("iso");
        QTest::newRow("year 10000") << QDate(10000, 2, 3) << QStringLiteral("10000-02-03");
        QTest::newRow("no date") << QDate() << QStringLiteral("0000-00-00");
        QTest::newRow("44 BC") << QDate(-44, 3, 15) << QStringLiteral("-044-03-15");
        QTest::newRow("year 9999") << QDate(9999, 12, 31) << QStringLiteral("9999-12-31");
    }
    void isoDateBeyondFourDigitYears()
    {
        QFETCH(QDate, date);
        QFETCH(QString, iso);
        QCOMPARE(ReportDocument::formatIsoDate(date), iso);
    }

    void decimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fraction") << 12.5 << QStringLiteral("12.5");
        QTest::newRow("whole number keeps a digit after the point") << 12.0 << QStringLiteral("12.0");
        QTest::newRow("reading") << 12.345 << QStringLiteral("12.345");
        QTest::newRow("million, no exponent") << 1000000.0 << QStringLiteral("1000000.0");
        QTest::newRow("small, no exponent") << 0.0001 << QStringLiteral("0.0001");
        QTest::newRow("negative") << -0.5 << QStringLiteral("-0.5");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0.0");
        QTest::newRow("shortest that reads back") << 0.1 + 0.2 << QStringLiteral("0.30000000000000004");
        QTest::newRow("huge uses the exponent") << 1e21 << QStringLiteral("1.0e+21");
    }
    void decimal()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        const QString text = ReportDocument::formatDecimal(value);
        QCOMPARE(text, expected);
        QCOMPARE(text.toDouble(), value);
    }

    void dateOnlyKeepsZoneFields()
    {
        // A value held in UTC keeps its UTC calendar day; callers pass local dates.
        const QDateTime utc(QDate(2026, 3, 5), QTime(22, 0), Qt::UTC);
        QCOMPARE(dateOnly(utc), QStringLiteral("2026-03-05"));
    }
};

QTEST_GUILESS_MAIN(TestFormats)
#include "test_formats.moc"
