#include "app/ulmora_app.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    UlmoraApp ulmora;
    ulmora.show();
    return app.exec();
}
