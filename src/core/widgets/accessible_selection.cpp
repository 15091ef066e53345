#include "core/widgets/accessible_selection.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>

#include <functional>

namespace {

// Runs `choose` with each entry selected apart from the view's current entry. The keyboard and the
// pointer make an entry current before they select it; only a selection from outside, the toggle of
// assistive technology, leaves the current entry elsewhere. Set up once for each view.
void onSelectedApart(QAbstractItemView* view, QObject* context, std::function<void(const QModelIndex&)> choose)
{
    static const char* const kWatched = "ulmoraAccessibleSelection";
    QItemSelectionModel* selection = view ? view->selectionModel() : nullptr;
    if (!selection || selection->property(kWatched).toBool())
        return;
    selection->setProperty(kWatched, true);
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, context,
                     [view, choose = std::move(choose)](const QItemSelection& selected) {
                         const QModelIndexList indexes = selected.indexes();
                         if (indexes.isEmpty() || indexes.first() == view->currentIndex())
                             return;
                         choose(indexes.first());
                     });
}

} // namespace

namespace AccessibleSelection {

void chooseInDropDown(QComboBox* box)
{
    onSelectedApart(box->view(), box, [box](const QModelIndex& entry) {
        const int index = entry.row();
        if (index == box->currentIndex())
            return;
        box->setCurrentIndex(index);
        box->hidePopup();
        emit box->activated(index);
        emit box->textActivated(box->itemText(index));
    });
}

} // namespace AccessibleSelection
