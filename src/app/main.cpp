#include "app/single_instance.h"
#include "app/ulmora_app.h"
#include "core/utils/heap_tuning.h"
#include "core/utils/local_time_zone.h"
#include "platform/diagnostics/diagnostics_log.h"
#include "platform/diagnostics/log_categories.h"
#include "platform/supabase/session_store.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char* argv[])
{
    pinLocalTimeZone();
    tuneHeapForLargeReads();
    QApplication app(argc, argv);
    SingleInstance instance(QFileInfo(SessionStore::defaultPreferencesFile()).absolutePath());
    if (!instance.claim())
        return 0;
    // Only the one program of the profile writes its log.
    DiagnosticsLog::install(DiagnosticsLog::defaultFolder());
    qCInfo(ulmoraApp, "Ulmora started (Qt %s)", qVersion());
    const std::unique_ptr<UlmoraApp> ulmora = UlmoraApp::build();
    QObject::connect(&instance, &SingleInstance::activationRequested, ulmora.get(), [window = ulmora.get()] {
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        window->activateWindow();
    });
    ulmora->show();
    const int status = app.exec();
    qCInfo(ulmoraApp, "Ulmora ended");
    return status;
}
