#include "app/ulmora_app.h"
#include "core/utils/heap_tuning.h"
#include "core/utils/local_time_zone.h"
#include "platform/diagnostics/diagnostics_log.h"
#include "platform/diagnostics/log_categories.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    pinLocalTimeZone();
    tuneHeapForLargeReads();
    QApplication app(argc, argv);
    DiagnosticsLog::install(DiagnosticsLog::defaultFolder());
    qCInfo(ulmoraApp, "Ulmora started (Qt %s)", qVersion());
    const std::unique_ptr<UlmoraApp> ulmora = UlmoraApp::build();
    ulmora->show();
    const int status = app.exec();
    qCInfo(ulmoraApp, "Ulmora ended");
    return status;
}
