#include "production/meter_reading.h"

#include <QTest>

#include <limits>
#include <optional>

Q_DECLARE_METATYPE(std::optional<qint64>)

class TestMeterReading : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("expected");
        const std::optional<qint64> none;
        QTest::newRow("three decimals") << "12.345" << std::optional<qint64>(12345);
        QTest::newRow("one decimal") << "12.5" << std::optional<qint64>(12500);
        QTest::newRow("no whole part") << ".5" << std::optional<qint64>(500);
        QTest::newRow("no fraction") << "5." << std::optional<qint64>(5000);
        QTest::newRow("negative") << "-0.25" << std::optional<qint64>(-250);
        QTest::newRow("leading zeros") << "007" << std::optional<qint64>(7000);
        QTest::newRow("surrounding spaces") << "  42  " << std::optional<qint64>(42000);
        QTest::newRow("smallest step") << "0.001" << std::optional<qint64>(1);
        QTest::newRow("largest") << "9223372036854775.807" << std::optional<qint64>(std::numeric_limits<qint64>::max());
        QTest::newRow("most negative") << "-9223372036854775.808"
                                       << std::optional<qint64>(std::numeric_limits<qint64>::min());
        QTest::newRow("just above the largest") << "9223372036854775.808" << none;
        QTest::newRow("whole part too large") << "99999999999999999999" << none;
        QTest::newRow("four decimals") << "1.2345" << none;
        QTest::newRow("comma") << "1,5" << none;
        QTest::newRow("plus sign") << "+3" << none;
        QTest::newRow("exponent") << "1e3" << none;
        QTest::newRow("two points") << "1.2.3" << none;
        QTest::newRow("lone point") << "." << none;
        QTest::newRow("lone minus") << "-" << none;
        QTest::newRow("double minus") << "--1" << none;
        QTest::newRow("blank") << "   " << none;
        QTest::newRow("inner space") << "1 000" << none;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(parseReadingToMilliUnits(text), expected);
    }

    void format_data()
    {
        QTest::addColumn<qint64>("milliUnits");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three decimals") << qint64(12345) << "12.345";
        QTest::newRow("trailing zeros dropped") << qint64(12500) << "12.5";
        QTest::newRow("whole") << qint64(12000) << "12";
        QTest::newRow("inner zero kept") << qint64(12050) << "12.05";
        QTest::newRow("below one") << qint64(5) << "0.005";
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("negative") << qint64(-500) << "-0.5";
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "9223372036854775.807";
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "-9223372036854775.808";
    }
    void format()
    {
        QFETCH(qint64, milliUnits);
        QFETCH(QString, expected);
        QCOMPARE(formatMilliUnitsToReading(milliUnits), expected);
        QCOMPARE(parseReadingToMilliUnits(expected), std::optional<qint64>(milliUnits));
    }
};

QTEST_GUILESS_MAIN(TestMeterReading)
#include "test_meter_reading.moc"
