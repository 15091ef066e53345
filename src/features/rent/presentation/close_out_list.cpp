#include "features/rent/presentation/close_out_list.h"

#include "core/widgets/load_state_view.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/page_load_tracker.h"
#include "core/widgets/virtual_row_list.h"

#include <QVBoxLayout>

namespace {
constexpr int kSpacing = 8;
}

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
    column->columnLayout()->setSpacing(kSpacing);
    return column;
}

VirtualRowList* closeOutCards(int count, std::function<QWidget*(int index)> makeCard)
{
    auto* cards = new VirtualRowList;
    cards->setSpacedRows(count, std::move(makeCard), kSpacing);
    return cards;
}
