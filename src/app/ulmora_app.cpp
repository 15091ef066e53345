#include "app/ulmora_app.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLocale>

UlmoraApp::UlmoraApp(QWidget* parent)
    : QWidget(parent)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    loadBundledFonts();
    setWindowTitle(QString::fromLatin1(kTitle));
    resize(1280, 800);
}

bool UlmoraApp::loadBundledFonts()
{
    static const bool loaded = [] {
        const int regular = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/NotoSans-Regular.ttf"));
        const int bold = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/NotoSans-Bold.ttf"));
        return regular >= 0 && bold >= 0;
    }();
    return loaded;
}
