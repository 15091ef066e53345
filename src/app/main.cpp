#include "app/ulmora_app.h"
#include "core/utils/heap_tuning.h"
#include "core/utils/local_time_zone.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    pinLocalTimeZone();
    tuneHeapForLargeReads();
    QApplication app(argc, argv);
    const std::unique_ptr<UlmoraApp> ulmora = UlmoraApp::build();
    ulmora->show();
    return app.exec();
}
