#include "support/page_test_window.h"

#include "platform/ui/navigator.h"

std::unique_ptr<WindowLayers> pageTestWindow(QSize size)
{
    auto layers = std::make_unique<WindowLayers>();
    layers->resize(size);
    layers->navigator()->setHome(new QWidget);
    layers->show();
    return layers;
}
