#include "app/ulmora_app.h"

#include "app/theme/app_theme.h"
#include "core/widgets/accessibility.h"
#include "features/auth/presentation/auth_gate.h"
#include "platform/ui/navigator.h"
#include "platform/ui/window_layers.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLocale>
#include <QVBoxLayout>

UlmoraApp::UlmoraApp(QWidget* parent)
    : QWidget(parent)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    loadBundledFonts();
    installAccessibleInterfaces();
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        AppTheme::apply(*app);
    }
    setWindowTitle(QString::fromLatin1(kTitle));
    m_layers = new WindowLayers(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_layers);
    resize(1280, 800);
}

std::unique_ptr<UlmoraApp> UlmoraApp::build()
{
    auto app = std::make_unique<UlmoraApp>();
    app->setHome(new AuthGate);
    return app;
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

void UlmoraApp::setHome(QWidget* home)
{
    m_layers->navigator()->setHome(home);
}

Navigator* UlmoraApp::navigator() const
{
    return m_layers->navigator();
}
