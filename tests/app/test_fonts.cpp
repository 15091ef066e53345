#include "app/ulmora_app.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

class TestFonts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bundledFontsLoad()
    {
        QVERIFY(UlmoraApp::loadBundledFonts());
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Noto Sans")));
        QVERIFY(QFontDatabase::styles(QStringLiteral("Noto Sans")).contains(QStringLiteral("Bold")));
    }

    // The window sets names in the scripts of India in the same bundled faces as the documents: the
    // application font falls back to them, and a name is laid out in its script's face.
    void namesInIndianScriptsUseTheBundledFaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::newRow("Devanagari") << QStringLiteral("आशा राव") << QStringLiteral("Noto Sans Devanagari");
        QTest::newRow("Tamil") << QStringLiteral("கமலா") << QStringLiteral("Noto Sans Tamil");
        QTest::newRow("Bengali") << QStringLiteral("অমল") << QStringLiteral("Noto Sans Bengali");
        QTest::newRow("Malayalam") << QStringLiteral("മല") << QStringLiteral("Noto Sans Malayalam");
    }
    void namesInIndianScriptsUseTheBundledFaces()
    {
        QFETCH(QString, name);
        QFETCH(QString, family);
        QVERIFY(UlmoraApp::loadBundledFonts());
        QVERIFY(QApplication::font().families().contains(family));
        QTextLayout layout(name, QApplication::font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QStringList used;
        for (const QGlyphRun& run : layout.glyphRuns())
            used.append(run.rawFont().familyName());
        QVERIFY2(used.contains(family), qPrintable(used.join(QStringLiteral(", "))));
    }

    void windowTitle()
    {
        UlmoraApp app;
        QCOMPARE(app.windowTitle(), QStringLiteral("Ulmora"));
    }
};

QTEST_MAIN(TestFonts)
#include "test_fonts.moc"
