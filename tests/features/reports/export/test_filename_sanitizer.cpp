#include "features/reports/export/filename_sanitizer.h"

#include <QTest>

class TestFilenameSanitizer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sanitize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("forbidden characters")
            << QStringLiteral("Rent/Charges: May?") << QStringLiteral("Rent_Charges_ May_");
        QTest::newRow("all nine") << QStringLiteral("<>:\"/\\|?*") << QStringLiteral("_________");
        QTest::newRow("tab, line feed and nul") << QStringLiteral("a\tb\nc") + QChar(0) << QStringLiteral("a_b_c_");
        QTest::newRow("unit separator") << QStringLiteral("a") + QChar(0x1F) << QStringLiteral("a_");
        QTest::newRow("trailing dots and spaces") << QStringLiteral("report. . .") << QStringLiteral("report");
        QTest::newRow("only dots and spaces") << QStringLiteral(". . ") << QStringLiteral("report");
        QTest::newRow("empty") << QString() << QStringLiteral("report");
        QTest::newRow("inner dots stay") << QStringLiteral("a..b.pdf") << QStringLiteral("a..b.pdf");
        QTest::newRow("device name after trailing dot") << QStringLiteral("NUL.") << QStringLiteral("NUL_report");
        QTest::newRow("COM10") << QStringLiteral("COM10") << QStringLiteral("COM10");
        QTest::newRow("COM10 with extension") << QStringLiteral("COM10.pdf") << QStringLiteral("COM10.pdf");
        QTest::newRow("COM0") << QStringLiteral("COM0") << QStringLiteral("COM0");
        QTest::newRow("CONSOLE") << QStringLiteral("CONSOLE") << QStringLiteral("CONSOLE");
        QTest::newRow("CONSOLE with extension") << QStringLiteral("CONSOLE.pdf") << QStringLiteral("CONSOLE.pdf");
        QTest::newRow("device name inside the stem") << QStringLiteral("a.CON.pdf") << QStringLiteral("a.CON.pdf");
        QTest::newRow("report name") << QStringLiteral("Payments_Allocations_2025-02-03.pdf")
                                     << QStringLiteral("Payments_Allocations_2025-02-03.pdf");
        QTest::newRow("statement name") << QStringLiteral("Settlement-Test Tenant-5 Mar 2025.pdf")
                                        << QStringLiteral("Settlement-Test Tenant-5 Mar 2025.pdf");
    }
    void sanitize()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(sanitizeFileName(name), expected);
    }

    // Every reserved device name, alone or before any extension, in any letter case, is mended after its
    // stem; the letter case and the extension stay as they were.
    void reservedDeviceNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QStringList reserved{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                             QStringLiteral("NUL")};
        for (int i = 1; i <= 9; ++i)
            reserved << QStringLiteral("COM%1").arg(i) << QStringLiteral("LPT%1").arg(i);
        QCOMPARE(reserved.size(), 22);
        const QStringList endings{QString(), QStringLiteral(".pdf"), QStringLiteral(".zip"), QStringLiteral(".tar.gz"),
                                  QStringLiteral(".")};
        for (const QString& device : reserved) {
            for (const QString& stem : {device, device.toLower(), device.left(1) + device.mid(1).toLower()}) {
                for (const QString& ending : endings) {
                    const QString kept = ending == QStringLiteral(".") ? QString() : ending;
                    QTest::addRow("%s", qPrintable(stem + ending))
                        << stem + ending << stem + QStringLiteral("_report") + kept;
                }
            }
        }
    }
    void reservedDeviceNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(sanitizeFileName(name), expected);
    }

    void longNamesAreCutToTwoHundredUnits()
    {
        const QString name = QString(246, QLatin1Char('a')) + QStringLiteral(".pdf");
        QCOMPARE(sanitizeFileName(name), QString(200, QLatin1Char('a')));
        // The cut comes last: trailing spaces it leaves are kept.
        const QString spaced = QString(199, QLatin1Char('b')) + QStringLiteral("  tail");
        QCOMPARE(sanitizeFileName(spaced), QString(199, QLatin1Char('b')) + QLatin1Char(' '));
    }

    void cutNeverSplitsACharacter()
    {
        // An emoji (two UTF-16 units) across the limit goes whole rather than leave half a character.
        const QString name = QString(199, QLatin1Char('c')) + QStringLiteral("😀") + QStringLiteral("end");
        const QString cleaned = sanitizeFileName(name);
        QCOMPARE(cleaned, QString(199, QLatin1Char('c')));
        const QString fits = QString(198, QLatin1Char('c')) + QStringLiteral("😀") + QStringLiteral("end");
        QCOMPARE(sanitizeFileName(fits), QString(198, QLatin1Char('c')) + QStringLiteral("😀"));
    }
};

QTEST_GUILESS_MAIN(TestFilenameSanitizer)
#include "test_filename_sanitizer.moc"
