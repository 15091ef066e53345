#include "features/rent/presentation/close_out_list.h"

#include "core/widgets/load_state_view.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/page_load_tracker.h"

#include <QVBoxLayout>

void showCloseOutList(LoadStateView& body, const PageLoadTracker& load, bool isEmpty, const CloseOutListEmpty& empty,
                      const std::function<QWidget*()>& list)
{
    if (load.status() == PageLoadStatus::loaded && isEmpty) {
        body.showEmpty(empty.symbol, empty.message);
        return;
    }
    showLoadTracker(body, load, list);
}

MaxWidthColumn* closeOutListColumn(const QString& objectName)
{
    auto* column = new MaxWidthColumn(QWIDGETSIZE_MAX, nullptr, 16);
    column->setObjectName(objectName);
    column->columnLayout()->setSpacing(8);
    return column;
}
