#include "core/widgets/clear_layout.h"

#include <QLayout>
#include <QWidget>

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden first: a widget added to a shown layout is shown by a call the layout posts, and
            // one taken out of its parent before that call would then show as a window of its own.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}
