#include "app/ulmora_app.h"

#include "app/theme/app_theme.h"
#include "core/widgets/accessibility.h"
#include "features/auth/presentation/auth_gate.h"
#include "platform/documents/bundled_fonts.h"
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "platform/ui/navigator.h"
#include "platform/ui/route.h"
#include "platform/ui/task_scope.h"
#include "platform/ui/window_layers.h"
#include "production/supabase/supabase_initializer.h"

#include <QApplication>
#include <QGuiApplication>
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

namespace {

// Work of pages still running, or a refresh of the session waiting for its next try.
bool workRemains()
{
    return TaskScope::liveTaskCount() > 0 ||
           (SupabaseInitializer::isInitialized() && SupabaseInitializer::client().auth().isRefreshing());
}

// Aborts the back-end calls still in flight (and the refresh's retries) and delivers the answers
// already queued, until no work is left (or nothing more happens).
void endRemainingWork()
{
    for (int round = 0; round < 16 && workRemains(); ++round) {
        if (SupabaseInitializer::isInitialized()) {
            SupabaseInitializer::client().abortRequests();
        }
        QCoreApplication::sendPostedEvents();
    }
}

} // namespace

UlmoraApp::~UlmoraApp()
{
    // First no route is shown any more, so no work resumes a page; its calls come back while the
    // pages and the repositories they read through still exist, and their work ends.
    Route::markNotShown(m_layers);
    endRemainingWork();
    // The navigator's openers still waiting get no result.
    delete m_layers;
    m_layers = nullptr;
    endRemainingWork();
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
        try {
            const QStringList scriptFamilies = BundledFonts::registerScriptFacesWithQt();
            // Names in the scripts of India are shown in the same bundled faces as in the documents:
            // the window's own face first, then each script's face for the letters it lacks.
            QFont font = QGuiApplication::font();
            QStringList families = font.families();
            if (families.isEmpty())
                families.append(font.family());
            for (const QString& family : scriptFamilies) {
                if (!families.contains(family))
                    families.append(family);
            }
            font.setFamilies(families);
            QGuiApplication::setFont(font);
            return true;
        } catch (const std::exception&) {
            return false;
        }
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
