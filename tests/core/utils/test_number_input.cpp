/*
 * Tests the parsers for typed numbers and amounts, the message for a refused amount, the
 * conversion between decimals and stored hundredths, and the short date form. The tables pair a
 * text with an optional, where an empty one means that the text is refused. Each amount text goes
 * through three parsers side by side, which shows where their rules part on sign, zero, decimals
 * and unit. The amount bound of 10^12 hundredths runs through these parsers, the refusal message
 * and its rows.
 */
#include "core/utils/number_input.h"
#include "core/utils/short_date.h"

#include <QTest>

// Qt Test keeps column values by their meta-type, so both optional types are declared here, ahead
// of the addColumn and QFETCH calls that name them.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestNumberInput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decimalInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("value");
        QTest::newRow("whole") << QStringLiteral("3200") << std::optional<double>(3200);
        QTest::newRow("padded") << QStringLiteral("  12.5 ") << std::optional<double>(12.5);
        QTest::newRow("negative") << QStringLiteral("-5") << std::optional<double>(-5);
        QTest::newRow("exponent") << QStringLiteral("1e3") << std::optional<double>(1000);
        QTest::newRow("empty") << QString() << std::optional<double>();
        QTest::newRow("letters") << QStringLiteral("12abc") << std::optional<double>();
        // Well-placed commas are read here, whereas parseTypedRupees refuses the same text.
        QTest::newRow("grouped") << QStringLiteral("1,000") << std::optional<double>(1000);
        // These words spell values that a double can hold, but none of them is a usable number, so
        // they are refused like letters.
        QTest::newRow("inf") << QStringLiteral("inf") << std::optional<double>();
        QTest::newRow("-infinity") << QStringLiteral("-infinity") << std::optional<double>();
        QTest::newRow("nan") << QStringLiteral("nan") << std::optional<double>();
        QTest::newRow("overflows a double") << QStringLiteral("1e400") << std::optional<double>();
        // The number is finite, yet as hundredths it would be 1e19, more than a qint64 holds.
        QTest::newRow("no paise fit") << QStringLiteral("1e17") << std::optional<double>();
    }

    void decimalInput()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, value);
        // Every expected value in the table has an exact double, so no rounding enters the
        // comparison.
        QCOMPARE(parseDecimalInput(text), value);
    }

    void wholeNumberInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("value");
        QTest::newRow("zero") << QStringLiteral("0") << std::optional<qint64>(0);
        QTest::newRow("padded") << QStringLiteral(" 90 ") << std::optional<qint64>(90);
        QTest::newRow("negative") << QStringLiteral("-1") << std::optional<qint64>(-1);
        QTest::newRow("plus sign") << QStringLiteral("+7") << std::optional<qint64>(7);
        // A fraction is refused and not cut down to 2.
        QTest::newRow("decimal") << QStringLiteral("2.5") << std::optional<qint64>();
        QTest::newRow("empty") << QString() << std::optional<qint64>();
        // The exponent form is refused even though it stands for the whole number 100. Only
        // parseDecimalInput takes exponents, as its row for 1e3 shows.
        QTest::newRow("exponent") << QStringLiteral("1e2") << std::optional<qint64>();
        // Twenty digits exceed the qint64 maximum, which has nineteen. The result is a refusal,
        // not a wrapped or capped number.
        QTest::newRow("too long") << QStringLiteral("99999999999999999999") << std::optional<qint64>();
    }

    void wholeNumberInput()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, value);
        QCOMPARE(parseWholeNumberInput(text), value);
    }

    // Typed amounts as hundredths: positive ones refuse what rounds to nothing, non-negative ones
    // take 0, whole rupees take digits only.
    void typedAmounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("positive");
        QTest::addColumn<std::optional<qint64>>("nonNegative");
        QTest::addColumn<std::optional<qint64>>("wholeRupees");
        const std::optional<qint64> none;
        using V = std::optional<qint64>;
        // The first two results are in hundredths, so 12.5 gives 1250. The third parser refuses a
        // text with a decimal point.
        QTest::newRow("12.5") << QStringLiteral("12.5") << V(1250) << V(1250) << none;
        QTest::newRow("15000.50") << QStringLiteral("15000.50") << V(1500050) << V(1500050) << none;
        // Digits grouped as the program writes amounts, after an optional rupee sign.
        QTest::newRow("1,000") << QStringLiteral("1,000") << V(100000) << V(100000) << V(1000);
        // The unit differs between the columns: 1,00,000 is 10000000 hundredths in the first two
        // and 100000 rupees in the third.
        QTest::newRow("Indian lakh") << QStringLiteral("1,00,000") << V(10000000) << V(10000000) << V(100000);
        QTest::newRow("Indian crore") << QStringLiteral("1,23,45,678") << V(1234567800) << V(1234567800) << V(12345678);
        // Groups of three throughout are read as well as Indian ones, so 100,000 and 1,00,000 are
        // the same amount.
        QTest::newRow("thousands") << QStringLiteral("100,000") << V(10000000) << V(10000000) << V(100000);
        QTest::newRow("millions") << QStringLiteral("1,234,567") << V(123456700) << V(123456700) << V(1234567);
        QTest::newRow("ten thousand") << QStringLiteral("10,000") << V(1000000) << V(1000000) << V(10000);
        QTest::newRow("with paise") << QStringLiteral("1,00,000.50") << V(10000050) << V(10000050) << none;
        QTest::newRow("rupee sign") << QStringLiteral("₹1,00,000.50") << V(10000050) << V(10000050) << none;
        QTest::newRow("rupee sign, whole") << QStringLiteral("₹15,000") << V(1500000) << V(1500000) << V(15000);
        // Blanks are allowed at both ends and also between the rupee sign and the digits.
        QTest::newRow("rupee sign and a blank") << QStringLiteral(" ₹ 500 ") << V(50000) << V(50000) << V(500);
        QTest::newRow("rupee sign, plain") << QStringLiteral("₹12.5") << V(1250) << V(1250) << none;
        // A minus before the rupee sign makes the amount negative, which all three parsers refuse.
        QTest::newRow("as a refund is written") << QStringLiteral("-₹1,500") << none << none << none;
        // One paisa over the bound: commas do not get an amount past the limit.
        QTest::newRow("grouped beyond the bound") << QStringLiteral("10,00,00,00,000.01") << none << none << none;
        QTest::newRow("grouped, the bound") << QStringLiteral("₹10,00,00,00,000") << V(kMaxAmountMinorUnits)
                                            << V(kMaxAmountMinorUnits) << V(10000000000);
        // Commas anywhere else make no amount.
        QTest::newRow("1,0,0") << QStringLiteral("1,0,0") << none << none << none;
        QTest::newRow("trailing comma") << QStringLiteral("1,000,") << none << none << none;
        QTest::newRow("leading comma") << QStringLiteral(",500") << none << none << none;
        // A grouped number may not start with a zero group, so this is not read as 500.
        QTest::newRow("leading zero group") << QStringLiteral("0,500") << none << none << none;
        // The groups after the first must follow one scheme, and here one of two digits is
        // followed by two of three.
        QTest::newRow("groups mixed") << QStringLiteral("1,00,000,000") << none << none << none;
        QTest::newRow("group of four") << QStringLiteral("1,0000") << none << none << none;
        QTest::newRow("comma in the paise") << QStringLiteral("1,000.5,0") << none << none << none;
        // The comma is not taken for a decimal point, nor dropped to give 125.
        QTest::newRow("comma as the point") << QStringLiteral("12,5") << none << none << none;
        // An exponent is not accepted once the digits are grouped.
        QTest::newRow("grouped exponent") << QStringLiteral("1,000e3") << none << none << none;
        QTest::newRow("letters after") << QStringLiteral("1,000abc") << none << none << none;
        QTest::newRow("rupee sign alone") << QStringLiteral("₹") << none << none << none;
        QTest::newRow("rupee sign after the digits") << QStringLiteral("500₹") << none << none << none;
        QTest::newRow("sign after the rupee sign") << QStringLiteral("₹-500") << none << none << none;
        QTest::newRow("two rupee signs") << QStringLiteral("₹₹500") << none << none << none;
        QTest::newRow("Rs") << QStringLiteral("Rs 500") << none << none << none;
        // 0.4 hundredths rounds to 0, which the positive parser refuses and the non-negative one
        // returns as 0.
        QTest::newRow("0.004") << QStringLiteral("0.004") << none << V(0) << none;
        // The smallest step up: 0.5 hundredths rounds away from zero to 1, so the positive parser
        // accepts it.
        QTest::newRow("0.005") << QStringLiteral("0.005") << V(1) << V(1) << none;
        QTest::newRow("7.255") << QStringLiteral("7.255") << V(726) << V(726) << none;
        QTest::newRow("zero") << QStringLiteral("0") << none << V(0) << V(0);
        // This also rounds to 0 hundredths, but the non-negative parser still refuses it: the sign
        // of the typed number counts, not that of the rounded result.
        QTest::newRow("-0.004") << QStringLiteral("-0.004") << none << none << none;
        QTest::newRow("padded whole") << QStringLiteral(" 800 ") << V(80000) << V(80000) << V(800);
        QTest::newRow("plus sign") << QStringLiteral("+12") << V(1200) << V(1200) << V(12);
        QTest::newRow("negative") << QStringLiteral("-5") << none << none << none;
        QTest::newRow("empty") << QString() << none << none << none;
        QTest::newRow("letters") << QStringLiteral("abc") << none << none << none;
        QTest::newRow("very large") << QStringLiteral("99999999999999999999") << none << none << none;
        // The bound of every amount: ₹10,00,00,00,000.00, and not a paisa more.
        QTest::newRow("the bound") << QStringLiteral("10000000000") << V(kMaxAmountMinorUnits)
                                   << V(kMaxAmountMinorUnits) << V(10000000000);
        // 10000000000.01 rupees is 10^12 + 1 hundredths, the first value over the bound.
        QTest::newRow("a paisa beyond the bound") << QStringLiteral("10000000000.01") << none << none << none;
        QTest::newRow("a rupee beyond the bound") << QStringLiteral("10000000001") << none << none << none;
        // In paise this is 9007199254740993, or 2^53 + 1, the first whole number that a double
        // cannot hold exactly.
        QTest::newRow("beyond a JSON number") << QStringLiteral("90071992547409.93") << none << none << none;
        // 4×10^18 still fits in a qint64, so it is the bound that refuses it and not an overflow.
        QTest::newRow("4×10^18 paise") << QStringLiteral("40000000000000000") << none << none << none;
        // Times 100 this is 9223372036854775900, which is 93 above the qint64 maximum.
        QTest::newRow("paise beyond 64 bits") << QStringLiteral("92233720368547759") << none << none << none;
    }

    void typedAmounts()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, positive);
        QFETCH(std::optional<qint64>, nonNegative);
        QFETCH(std::optional<qint64>, wholeRupees);
        // The same text goes to all three parsers, so a row states the full set of answers for one
        // input.
        QCOMPARE(parsePositiveHundredths(text), positive);
        QCOMPARE(parseNonNegativeHundredths(text), nonNegative);
        QCOMPARE(parseWholeRupees(text), wholeRupees);
    }

    // A field says why it refuses a number beyond the bound; any other refusal keeps its own words.
    void refusalsName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("beyondTheBound");
        QTest::newRow("the bound") << QStringLiteral("10000000000") << false;
        QTest::newRow("a paisa beyond") << QStringLiteral("10000000000.01") << true;
        // The size counts without the sign, so a large negative number is also reported as beyond
        // the bound.
        QTest::newRow("negative, far beyond") << QStringLiteral("-40000000000000000") << true;
        // 1e20 has no hundredths in 64 bits, but it is still a finite number and must be named as
        // too large, not as malformed.
        QTest::newRow("an exponent beyond") << QStringLiteral("1e20") << true;
        QTest::newRow("letters") << QStringLiteral("abc") << false;
        QTest::newRow("grouped, a paisa beyond") << QStringLiteral("₹10,00,00,00,000.01") << true;
        // The last group has four digits, so the text is no number at all and has no size to
        // compare with the bound.
        QTest::newRow("commas out of place") << QStringLiteral("1,00,00,00,00,00,0000") << false;
        // Infinity is treated as something other than a number, not as a very large one.
        QTest::newRow("infinite") << QStringLiteral("inf") << false;
        QTest::newRow("zero") << QStringLiteral("0") << false;
    }
    void refusalsName()
    {
        QFETCH(QString, text);
        QFETCH(bool, beyondTheBound);
        QCOMPARE(exceedsAmountBound(text), beyondTheBound);
        // The caller's own words must come back unchanged unless the number is beyond the bound.
        // Then they are replaced by the message that names the limit.
        QCOMPARE(refusedAmountMessage(text, "Enter a valid amount"),
                 beyondTheBound ? QStringLiteral("Enter an amount of at most ₹10,00,00,00,000.00.")
                                : QStringLiteral("Enter a valid amount"));
    }

    void hundredthsRoundHalfAwayFromZero_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("hundredths");
        // The product with 100 is what gets rounded: 7.255 gives 725.5 and so 726, while 1.005
        // gives slightly less than 100.5 and so 100.
        QTest::newRow("7.255") << 7.255 << qint64(726);
        QTest::newRow("1.005") << 1.005 << qint64(100);
        // 0.125 is exact in binary, so 12.5 is a true half. Rounding to even would give 12.
        QTest::newRow("0.125") << 0.125 << qint64(13);
        QTest::newRow("2.5 per cent") << 2.5 << qint64(250);
        QTest::newRow("-0.125") << -0.125 << qint64(-13);
    }

    void hundredthsRoundHalfAwayFromZero()
    {
        QFETCH(double, value);
        QFETCH(qint64, hundredths);
        QCOMPARE(hundredthsOf(value), hundredths);
    }

    void decimalTextOfStoredHundredths_data()
    {
        QTest::addColumn<qint64>("hundredths");
        QTest::addColumn<QString>("text");
        // The text has no grouping and at least one decimal, so a whole amount ends in ".0".
        QTest::newRow("agreed rent") << qint64(1500000) << QStringLiteral("15000.0");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0.0");
        QTest::newRow("flat fee") << qint64(500) << QStringLiteral("5.0");
        QTest::newRow("rate") << qint64(250) << QStringLiteral("2.5");
        // Below ten hundredths the zero after the point must be kept, or 5 would read as 0.5.
        QTest::newRow("paise") << qint64(5) << QStringLiteral("0.05");
        QTest::newRow("rupees and paise") << qint64(123456) << QStringLiteral("1234.56");
        QTest::newRow("negative") << qint64(-150) << QStringLiteral("-1.5");
    }

    // The round trip needs the written text to parse, since the optional is dereferenced
    // unchecked. Rounding in hundredthsOf absorbs any small error of the double: 123456 becomes
    // 1234.56 and then 123456 again.
    void decimalTextOfStoredHundredths()
    {
        QFETCH(qint64, hundredths);
        QFETCH(QString, text);
        QCOMPARE(decimalTextOfHundredths(hundredths), text);
        // what the form shows reads back to the same amount
        QCOMPARE(hundredthsOf(*parseDecimalInput(text)), hundredths);
    }

    void shortDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        // The day has no leading zero and the month is its three-letter English name.
        QTest::newRow("single-digit day") << QDate(2025, 3, 5) << QStringLiteral("5 Mar 2025");
        QTest::newRow("December") << QDate(2026, 12, 31) << QStringLiteral("31 Dec 2026");
        QTest::newRow("January") << QDate(2024, 1, 10) << QStringLiteral("10 Jan 2024");
    }

    void shortDate()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(formatShortDate(date), text);
    }
};

// This main creates no application object, unlike QTEST_GUILESS_MAIN in the other tests, so
// nothing run here may depend on one. The .moc file is included after it because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_APPLESS_MAIN(TestNumberInput)
#include "test_number_input.moc"
