/*
 * Tests the reading of typed rupee text into an optional holding rupees and paise, and the writing
 * of paise as editable text. A function ending in _data fills a table of inputs and wanted
 * results, and Qt Test runs the function of the same name without that ending once for each row.
 * Text that is no usable amount must give an empty optional.
 */
#include "core/utils/rupee_input.h"

#include <QTest>

class TestRupeeInput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsesTypedRupees_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<qint64>("paise");
        // 7.255 times 100 is 725.5 in doubles, and the half goes away from zero to 726.
        QTest::newRow("half away from zero") << "7.255" << true << qint64(726);
        // The double nearest to 1.005 is a little below it, so times 100 it stays under 100.5 and
        // gives 100, not 101.
        QTest::newRow("product in double precision") << "1.005" << true << qint64(100);
        QTest::newRow("an eighth") << "0.125" << true << qint64(13);
        QTest::newRow("trimmed whole number") << "  42 " << true << qint64(4200);
        QTest::newRow("negative") << "-5" << true << qint64(-500);
        QTest::newRow("exponent") << "1e3" << true << qint64(100000);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("letters") << "abc" << false << qint64(0);
        QTest::newRow("grouped") << "1,000" << false << qint64(0);
        QTest::newRow("infinity") << "inf" << false << qint64(0);
        QTest::newRow("not a number") << "nan" << false << qint64(0);
        // 1e17 rupees would be 1e19 paise, above the qint64 maximum of about 9.22e18.
        QTest::newRow("beyond 64-bit paise") << "1e17" << false << qint64(0);
        QTest::newRow("beyond double") << "1e400" << false << qint64(0);
    }

    void parsesTypedRupees()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(qint64, paise);
        const std::optional<TypedRupees> typed = parseTypedRupees(text);
        QCOMPARE(typed.has_value(), parses);
        if (typed)
            QCOMPARE(typed->paise, paise);
    }

    void keepsTheSignOfTinyNegatives()
    {
        // -0.001 rupees rounds to 0 paise but is still below zero as typed.
        const std::optional<TypedRupees> typed = parseTypedRupees(QStringLiteral("-0.001"));
        // The rupees must carry the sign, as 0 paise has none.
        QVERIFY(typed && typed->rupees < 0);
        QCOMPARE(typed->paise, qint64(0));
    }

    void writesEditableRupees_data()
    {
        QTest::addColumn<qint64>("paise");
        QTest::addColumn<QString>("text");
        // At least one decimal is written and a second one that is zero is dropped: 850 paise give
        // 8.5, not 8.50.
        QTest::newRow("whole") << qint64(800) << "8.0";
        QTest::newRow("tenths") << qint64(850) << "8.5";
        QTest::newRow("hundredths") << qint64(1234) << "12.34";
        QTest::newRow("under a rupee") << qint64(5) << "0.05";
        QTest::newRow("zero") << qint64(0) << "0.0";
        QTest::newRow("negative") << qint64(-150) << "-1.5";
        QTest::newRow("large") << qint64(12345678900) << "123456789.0";
    }

    void writesEditableRupees()
    {
        QFETCH(qint64, paise);
        QFETCH(QString, text);
        QCOMPARE(editableRupees(paise), text);
    }
};

QTEST_GUILESS_MAIN(TestRupeeInput)
#include "test_rupee_input.moc"
