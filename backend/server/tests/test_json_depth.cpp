// The depth of a body, read before it is parsed: arrays and objects count, brackets in strings do
// not, and a text that is not JSON at all is still measured.
#include "json_depth.h"

#include <QTest>

using ulmora::backend::nestsDeeperThan;

class TestJsonDepth : public QObject {
    Q_OBJECT

private slots:
    void depthOfBodies_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("depth");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("scalar") << "12" << 0;
        QTest::newRow("object") << "{\"a\": 1}" << 1;
        QTest::newRow("siblings") << "[{\"a\": [1]}, {\"b\": [2]}]" << 3;
        QTest::newRow("brackets in strings") << "{\"a\": \"[[[{{{\"}" << 1;
        // Plain literals throughout: moc misreads raw ones that hold escapes.
        QTest::newRow("escaped quote") << "{\"a\": \"\\\"[[[\", \"b\": [1]}" << 2;
        QTest::newRow("escaped backslash") << "{\"a\": \"\\\\\", \"b\": [[1]]}" << 3;
        QTest::newRow("unbalanced") << "]]]][[" << 2;
        QTest::newRow("deep") << QString(100000, '[') + QString(100000, ']') << 100000;
    }
    void depthOfBodies()
    {
        QFETCH(QString, text);
        QFETCH(int, depth);
        const std::string body = text.toStdString();
        QVERIFY(!nestsDeeperThan(body, depth));
        if (depth > 0)
            QVERIFY(nestsDeeperThan(body, depth - 1));
    }
};

QTEST_GUILESS_MAIN(TestJsonDepth)
#include "test_json_depth.moc"
