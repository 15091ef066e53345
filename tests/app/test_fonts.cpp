#include "app/ulmora_app.h"

#include <QApplication>
#include <QFontDatabase>
#include <QTest>

class TestFonts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bundledFontsLoad()
    {
        QVERIFY(UlmoraApp::loadBundledFonts());
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Noto Sans")));
        QVERIFY(QFontDatabase::styles(QStringLiteral("Noto Sans")).contains(QStringLiteral("Bold")));
    }

    void windowTitle()
    {
        UlmoraApp app;
        QCOMPARE(app.windowTitle(), QStringLiteral("Ulmora"));
    }
};

QTEST_MAIN(TestFonts)
#include "test_fonts.moc"
