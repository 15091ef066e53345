#include "app/ulmora_app.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const std::unique_ptr<UlmoraApp> ulmora = UlmoraApp::build();
    ulmora->show();
    return app.exec();
}
