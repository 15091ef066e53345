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
        QTest::newRow("COM0") << QStringLiteral("COM0") << QStringLiteral("COM0_report");
        QTest::newRow("COM with two digits") << QStringLiteral("COM01.pdf") << QStringLiteral("COM01.pdf");
        QTest::newRow("LPT with a superscript four") << QStringLiteral("LPT⁴.pdf") << QStringLiteral("LPT⁴.pdf");
        QTest::newRow("CONIN without its dollar") << QStringLiteral("CONIN.pdf") << QStringLiteral("CONIN.pdf");
        QTest::newRow("a space before the extension")
            << QStringLiteral("CON .pdf") << QStringLiteral("CON_report .pdf");
        QTest::newRow("spaces and dots before the extension")
            << QStringLiteral("aux  ..pdf") << QStringLiteral("aux_report  ..pdf");
        QTest::newRow("a space inside the device name") << QStringLiteral("CO N.pdf") << QStringLiteral("CO N.pdf");
        QTest::newRow("right-to-left override")
            << QStringLiteral("invoice\u202Efdp.exe") << QStringLiteral("invoicefdp.exe");
        QTest::newRow("every direction control")
            << QStringLiteral("a\u202Ab\u202Bc\u202Cd\u202De\u202Ef\u2066g\u2067h\u2068i\u2069j\u200Ek\u200Fl"
                              "\u061Cm.pdf")
            << QStringLiteral("abcdefghijklm.pdf");
        QTest::newRow("only direction controls") << QStringLiteral("\u202E\u200F") << QStringLiteral("report");
        QTest::newRow("direction control hiding a device name")
            << QStringLiteral("C\u200EON.pdf") << QStringLiteral("CON_report.pdf");
        QTest::newRow("Arabic letters stay") << QStringLiteral("إيصال.pdf") << QStringLiteral("إيصال.pdf");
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

    // Every reserved device name, alone or before any extension, also with spaces before it, in any
    // letter case, is mended after its stem; the letter case and the extension stay as they were.
    void reservedDeviceNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QStringList reserved{QStringLiteral("CON"),  QStringLiteral("PRN"),    QStringLiteral("AUX"),
                             QStringLiteral("NUL"),  QStringLiteral("CONIN$"), QStringLiteral("CONOUT$"),
                             QStringLiteral("COM¹"), QStringLiteral("COM²"),   QStringLiteral("COM³"),
                             QStringLiteral("LPT¹"), QStringLiteral("LPT²"),   QStringLiteral("LPT³")};
        for (int i = 0; i <= 9; ++i)
            reserved << QStringLiteral("COM%1").arg(i) << QStringLiteral("LPT%1").arg(i);
        QCOMPARE(reserved.size(), 32);
        const QStringList endings{QString(), QStringLiteral(".pdf"), QStringLiteral(".zip"), QStringLiteral(".tar.gz"),
                                  QStringLiteral(".")};
        // Spaces before the extension are part of no name Windows tells from the device.
        const QStringList spacedEndings{QStringLiteral(" .pdf"), QStringLiteral("  .zip"), QStringLiteral(" ..pdf")};
        for (const QString& device : reserved) {
            for (const QString& stem : {device, device.toLower(), device.left(1) + device.mid(1).toLower()}) {
                for (const QString& ending : endings) {
                    const QString kept = ending == QStringLiteral(".") ? QString() : ending;
                    QTest::addRow("%s", qPrintable(stem + ending))
                        << stem + ending << stem + QStringLiteral("_report") + kept;
                }
                for (const QString& ending : spacedEndings) {
                    QTest::addRow("%s", qPrintable(stem + ending))
                        << stem + ending << stem + QStringLiteral("_report") + ending;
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
