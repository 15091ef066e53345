/*
 * Tests how amounts are written in rupees with Indian digit grouping, from paise, from whole
 * rupees and from doubles. Tables of literal texts fix the forms at the points where rounding,
 * sign or grouping changes. The later tests instead derive one form from another and compare them
 * over the amounts of sweptPaise, using firstDifference to report the first mismatch. Those
 * comparisons rest on the literal tables, since two forms that were wrong in the same way would
 * still agree.
 */
#include "core/utils/currency_format.h"
#include "core/utils/money_format.h"
#include "core/utils/number_input.h"
#include "features/reports/generation/report_document.h"

#include <QList>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// The ends of the range catch arithmetic that overflows: the smallest value has no positive
// counterpart in a qint64, and the largest has no room for a rounding half.
constexpr qint64 kLargest = std::numeric_limits<qint64>::max();
constexpr qint64 kSmallest = std::numeric_limits<qint64>::min();

// Every paisa within ₹10 of zero, of the grouping edges at ₹1,000 and ₹1,00,000 and of the stored
// amount bound, both signs: every pair of paise digits with every rounding, near each of them.
QList<qint64> sweptPaise()
{
    QList<qint64> paise;
    for (const qint64 centre : {qint64(0), qint64(100'000), qint64(10'000'000), kMaxAmountMinorUnits}) {
        // 1,000 paise to either side is ₹10, which makes 2,001 amounts around each centre.
        for (qint64 offset = -1'000; offset <= 1'000; ++offset) {
            paise.append(centre + offset);
            // Zero is its own mirror image, so sweeping it again would only repeat the same
            // amounts.
            if (centre != 0)
                paise.append(-centre + offset);
        }
    }
    return paise;
}

// The first amount for which the two forms differ, written out; empty when they agree on all.
template <typename Actual, typename Expected>
QString firstDifference(const QList<qint64>& paise, Actual actual, Expected expected)
{
    // Stopping at the first mismatch keeps the failure text to one amount, and gives callers a
    // single string to test for emptiness.
    for (const qint64 value : paise) {
        const QString shown = actual(value);
        const QString wanted = expected(value);
        if (shown != wanted)
            return QStringLiteral("%1 paise: %2, not %3").arg(value).arg(shown, wanted);
    }
    return {};
}

} // namespace

class TestMoneyFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One amount in paise, as each form writes it.
    void paiseForms_data()
    {
        QTest::addColumn<qint64>("paise");
        QTest::addColumn<QString>("rounded");
        QTest::addColumn<QString>("signedRounded");
        QTest::addColumn<QString>("withPaise");
        QTest::addColumn<QString>("plain");
        // The texts are decoded as UTF-8 because the rupee sign lies outside ASCII. The values
        // must be streamed in the order in which the columns were added.
        const auto row = [](const char* name, qint64 paise, const char* rounded, const char* signedRounded,
                            const char* withPaise, const char* plain) {
            QTest::newRow(name) << paise << QString::fromUtf8(rounded) << QString::fromUtf8(signedRounded)
                                << QString::fromUtf8(withPaise) << QString::fromUtf8(plain);
        };
        row("zero", 0, "₹0", "₹0", "₹0.00", "0.00");
        row("one paisa", 1, "₹0", "₹0", "₹0.01", "0.01");
        // This is where the first two forms part: both round to 0, but the rounded form drops the
        // sign and the signed form keeps it as -₹0.
        row("minus one paisa", -1, "₹0", "-₹0", "-₹0.01", "-0.01");
        row("49 paise", 49, "₹0", "₹0", "₹0.49", "0.49");
        row("minus 49 paise", -49, "₹0", "-₹0", "-₹0.49", "-0.49");
        row("50 paise", 50, "₹1", "₹1", "₹0.50", "0.50");
        // Minus 50 paise is a half and goes away from zero to -₹1, so here the two rounded forms
        // agree again.
        row("minus 50 paise", -50, "-₹1", "-₹1", "-₹0.50", "-0.50");
        row("51 paise", 51, "₹1", "₹1", "₹0.51", "0.51");
        row("minus 51 paise", -51, "-₹1", "-₹1", "-₹0.51", "-0.51");
        row("1.49", 149, "₹1", "₹1", "₹1.49", "1.49");
        row("minus 1.49", -149, "-₹1", "-₹1", "-₹1.49", "-1.49");
        row("1.50", 150, "₹2", "₹2", "₹1.50", "1.50");
        row("minus 1.50", -150, "-₹2", "-₹2", "-₹1.50", "-1.50");
        // Rounding halves to the even neighbour would give ₹2 here, though it would pass the row
        // for 1.50.
        row("2.50", 250, "₹3", "₹3", "₹2.50", "2.50");
        row("minus 2.50", -250, "-₹3", "-₹3", "-₹2.50", "-2.50");
        row("999", 99'900, "₹999", "₹999", "₹999.00", "999.00");
        row("minus 999", -99'900, "-₹999", "-₹999", "-₹999.00", "-999.00");
        row("999.49", 99'949, "₹999", "₹999", "₹999.49", "999.49");
        // Rounding has to come before grouping, as it can add a digit: 999 and a half becomes
        // 1000, which then needs a comma.
        row("999.50 rounds into a group", 99'950, "₹1,000", "₹1,000", "₹999.50", "999.50");
        row("minus 999.50", -99'950, "-₹1,000", "-₹1,000", "-₹999.50", "-999.50");
        // The plain form has neither rupee sign nor commas, however large the amount.
        row("1,000", 100'000, "₹1,000", "₹1,000", "₹1,000.00", "1000.00");
        row("99,999", 9'999'900, "₹99,999", "₹99,999", "₹99,999.00", "99999.00");
        // The same carry one group further: 99999.50 rounds to 100000 and gains a second comma,
        // placed after two digits and not three.
        row("99,999.50 rounds into a lakh", 9'999'950, "₹1,00,000", "₹1,00,000", "₹99,999.50", "99999.50");
        row("minus 99,999.50", -9'999'950, "-₹1,00,000", "-₹1,00,000", "-₹99,999.50", "-99999.50");
        row("1,00,000", 10'000'000, "₹1,00,000", "₹1,00,000", "₹1,00,000.00", "100000.00");
        row("minus 1,00,000", -10'000'000, "-₹1,00,000", "-₹1,00,000", "-₹1,00,000.00", "-100000.00");
        // The bound is 10^12 paise, or 10^10 rupees.
        row("the amount bound", kMaxAmountMinorUnits, "₹10,00,00,00,000", "₹10,00,00,00,000", "₹10,00,00,00,000.00",
            "10000000000.00");
        row("minus the amount bound", -kMaxAmountMinorUnits, "-₹10,00,00,00,000", "-₹10,00,00,00,000",
            "-₹10,00,00,00,000.00", "-10000000000.00");
        // 50 paise below the bound rounds up to the bound itself, while the next row, one paisa
        // lower, stays a rupee short of it.
        row("half below the bound", kMaxAmountMinorUnits - 50, "₹10,00,00,00,000", "₹10,00,00,00,000",
            "₹9,99,99,99,999.50", "9999999999.50");
        row("just under half below the bound", kMaxAmountMinorUnits - 51, "₹9,99,99,99,999", "₹9,99,99,99,999",
            "₹9,99,99,99,999.49", "9999999999.49");
        row("half above minus the bound", -kMaxAmountMinorUnits + 50, "-₹10,00,00,00,000", "-₹10,00,00,00,000",
            "-₹9,99,99,99,999.50", "-9999999999.50");
        // Adding 50 before dividing by 100 would overflow a qint64 here. The remainder of 7 paise
        // rounds down, so the rupees stay at ...758.
        row("largest qint64", kLargest, "₹92,23,37,20,36,85,47,758", "₹92,23,37,20,36,85,47,758",
            "₹92,23,37,20,36,85,47,758.07", "92233720368547758.07");
        // Negating this amount as a qint64 would overflow, so the sign and the digits have to be
        // had another way. Its last paisa digit is 8, against 7 for the largest.
        row("smallest qint64", kSmallest, "-₹92,23,37,20,36,85,47,758", "-₹92,23,37,20,36,85,47,758",
            "-₹92,23,37,20,36,85,47,758.08", "-92233720368547758.08");
        // 57 below the largest ends in exactly 50 paise, so ...757.50 must round up to ...758
        // without leaving the range.
        row("a half near the largest", kLargest - 57, "₹92,23,37,20,36,85,47,758", "₹92,23,37,20,36,85,47,758",
            "₹92,23,37,20,36,85,47,757.50", "92233720368547757.50");
        row("a half near the smallest", kSmallest + 58, "-₹92,23,37,20,36,85,47,758", "-₹92,23,37,20,36,85,47,758",
            "-₹92,23,37,20,36,85,47,757.50", "-92233720368547757.50");
    }
    void paiseForms()
    {
        QFETCH(qint64, paise);
        QFETCH(QString, rounded);
        QFETCH(QString, signedRounded);
        QFETCH(QString, withPaise);
        QFETCH(QString, plain);
        // QCOMPARE leaves the function at its first mismatch, so for a failing row the forms
        // further down are not checked.
        QCOMPARE(formatRupeesOfPaise(paise), rounded);
        QCOMPARE(formatSignedRupeesOfPaise(paise), signedRounded);
        QCOMPARE(formatRupeesWithPaise(paise), withPaise);
        QCOMPARE(formatPlainRupeesWithPaise(paise), plain);
        // The report document's forms are these, under the names the documents use.
        QCOMPARE(ReportDocument::formatRupeeSymbol(paise), withPaise);
        QCOMPARE(ReportDocument::formatRupeeDecimal(paise), plain);
    }

    // A rupee amount as a number, as formatInr writes it.
    void rupeeAmounts_data()
    {
        QTest::addColumn<double>("rupees");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, double rupees, const char* expected) {
            QTest::newRow(name) << rupees << QString::fromUtf8(expected);
        };
        row("zero", 0.0, "₹0");
        // Minus zero compares equal to zero but carries a sign bit, which must not show as -₹0.
        row("minus zero", -0.0, "₹0");
        row("three digits", 999.0, "₹999");
        row("four digits", 1000.0, "₹1,000");
        row("half rounds up into a group", 999.5, "₹1,000");
        row("half away from zero", 2.5, "₹3");
        row("minus half away from zero", -2.5, "-₹3");
        row("just below half", 2.4999, "₹2");
        // Rounding -0.4 gives minus zero, so the sign has to be decided after rounding and not
        // from the argument.
        row("small negative rounds to nothing, no sign", -0.4, "₹0");
        row("minus half a rupee", -0.5, "-₹1");
        row("lakh", 123456.0, "₹1,23,456");
        row("ten lakh", 1234567.0, "₹12,34,567");
        row("crore", 12345678.0, "₹1,23,45,678");
        row("minus ten lakh", -1234567.0, "-₹12,34,567");
        row("paise of a payment", 12345.67, "₹12,346");
        row("the amount bound", double(kMaxAmountMinorUnits) / 100.0, "₹10,00,00,00,000");
        // The largest paise amount in rupees, as the nearest double, is written digit for digit.
        row("largest paise", double(kLargest) / 100.0, "₹92,23,37,20,36,85,47,760");
        // 1e20 is above the qint64 maximum of about 9.22e18, so these digits cannot pass through a
        // 64-bit integer.
        row("beyond 64 bits", 1e20, "₹10,00,00,00,00,00,00,00,00,000");
        // The three amounts that are not finite have no digits to write and read as ₹0, the
        // infinities without a sign.
        row("not a number", std::nan(""), "₹0");
        row("infinity", std::numeric_limits<double>::infinity(), "₹0");
        row("minus infinity", -std::numeric_limits<double>::infinity(), "₹0");
    }
    void rupeeAmounts()
    {
        QFETCH(double, rupees);
        QFETCH(QString, expected);
        QCOMPARE(formatInr(rupees), expected);
    }

    // Paise divided by 100, as the callers of formatInr pass them, read as the rounded form of the
    // paise.
    void rupeeAmountOfPaiseEqualsRoundedForm()
    {
        // The division cannot shift a half in this range, because a fraction of .5 is exact in
        // binary: 99,950 / 100.0 is exactly 999.5 and gives ₹1,000 both ways.
        const QString difference = firstDifference(
            sweptPaise(), [](qint64 paise) { return formatInr(double(paise) / 100.0); }, formatRupeesOfPaise);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void wholeRupees_data()
    {
        QTest::addColumn<qint64>("rupees");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("₹0");
        QTest::newRow("one") << qint64(1) << QStringLiteral("₹1");
        QTest::newRow("minus one") << qint64(-1) << QStringLiteral("-₹1");
        QTest::newRow("999") << qint64(999) << QStringLiteral("₹999");
        QTest::newRow("1,000") << qint64(1000) << QStringLiteral("₹1,000");
        QTest::newRow("minus 1,000") << qint64(-1000) << QStringLiteral("-₹1,000");
        QTest::newRow("99,999") << qint64(99'999) << QStringLiteral("₹99,999");
        QTest::newRow("1,00,000") << qint64(100'000) << QStringLiteral("₹1,00,000");
        QTest::newRow("minus 1,00,000") << qint64(-100'000) << QStringLiteral("-₹1,00,000");
        // This form takes rupees, so the bound in paise is divided by 100 first.
        QTest::newRow("the amount bound in rupees") << kMaxAmountMinorUnits / 100 << QStringLiteral("₹10,00,00,00,000");
        // Read as rupees, the largest qint64 keeps all 19 digits, two more than its rupee part has
        // when it is read as paise.
        QTest::newRow("largest qint64") << kLargest << QStringLiteral("₹92,23,37,20,36,85,47,75,807");
        QTest::newRow("smallest qint64") << kSmallest << QStringLiteral("-₹92,23,37,20,36,85,47,75,808");
    }
    void wholeRupees()
    {
        QFETCH(qint64, rupees);
        QFETCH(QString, expected);
        QCOMPARE(formatWholeRupees(rupees), expected);
    }

    // The rounded form is the figure with paise of the amount rounded to whole rupees, half away from
    // zero, without its ".00"; an amount that rounds to nothing has no sign.
    void roundedEqualsFigureOfTheRoundedAmount()
    {
        const QString difference = firstDifference(sweptPaise(), formatRupeesOfPaise, [](qint64 paise) {
            // The half takes the sign of the amount because integer division truncates toward
            // zero: -150 - 50 is -200 and gives -200, while -149 - 50 is -199 and gives -100. The
            // swept amounts are far from the qint64 limits, so the addition cannot overflow.
            const qint64 half = paise < 0 ? -50 : 50;
            const qint64 roundedPaise = (paise + half) / 100 * 100;
            // The rounded amount ends in ".00", and chopping three characters removes it: 99,950
            // becomes 100,000, then ₹1,000.00, then ₹1,000. From -49 paise the rounded amount is
            // 0, which has no sign.
            return formatRupeesWithPaise(roundedPaise).chopped(3);
        });
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The signed form is the rounded form of the absolute amount behind a "-" for every amount below
    // zero.
    void signedIsMinusBeforeTheAbsoluteFigure()
    {
        const QString difference = firstDifference(sweptPaise(), formatSignedRupeesOfPaise, [](qint64 paise) {
            // The negation is defined for the swept amounts but would overflow for kSmallest,
            // which is not among them. For -49 paise it gives "-" before ₹0.
            return paise < 0 ? QStringLiteral("-") + formatRupeesOfPaise(-paise) : formatRupeesOfPaise(paise);
        });
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Whole rupees with the paise dropped read as the report's figure of those paise without the two
    // digits after the point.
    void truncatedRupeesEqualReportFigureWithoutPaise()
    {
        // The extremes can join this sweep because both sides only move toward zero: kLargest
        // loses 7 paise and kSmallest gains 8, and neither leaves the range.
        const QList<qint64> paise = sweptPaise() << kLargest << kSmallest << kLargest - 99 << kSmallest + 99;
        // Integer division drops the paise, so 199 gives ₹1 and -49 gives ₹0 without a sign, just
        // as the other side does after subtracting the remainder.
        const QString difference = firstDifference(
            paise, [](qint64 value) { return formatWholeRupees(value / 100); },
            // value % 100 has the sign of value: what is left is the amount truncated toward zero.
            [](qint64 value) { return formatRupeesWithPaise(value - value % 100).chopped(3); });
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

QTEST_GUILESS_MAIN(TestMoneyFormat)
#include "test_money_format.moc"
