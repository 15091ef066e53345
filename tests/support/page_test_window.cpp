#include "support/page_test_window.h"

#include <QCoreApplication>
#include <QLabel>

std::unique_ptr<WindowLayers> pageTestWindow(QSize size)
{
    auto layers = std::make_unique<WindowLayers>();
    layers->resize(size);
    layers->navigator()->setHome(new QWidget);
    layers->show();
    return layers;
}

void closeEverything(WindowLayers& window)
{
    window.navigator()->popUntilFirst();
    WorkWaits::waitUntil(WorkWaits::noWorkLeft);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList shownLabelTexts(const QWidget* parent, const QString& name)
{
    QStringList texts;
    for (QLabel* label : parent->findChildren<QLabel*>(name)) {
        if (label->isVisibleTo(parent))
            texts.append(label->text());
    }
    return texts;
}
