#include "core/widgets/accessible_selection.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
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

// The date of the day in the calendar's cell: its day number in the month shown, or in the month
// before (in the first week) or after (in the last two weeks).
QDate dayOfCell(const QCalendarWidget* calendar, const QModelIndex& cell)
{
    bool isNumber = false;
    const int day = cell.data(Qt::DisplayRole).toString().toInt(&isNumber);
    if (!isNumber || day < 1)
        return {};
    const bool header = calendar->horizontalHeaderFormat() != QCalendarWidget::NoHorizontalHeader;
    const int week = cell.row() - (header ? 1 : 0);
    const QDate shown(calendar->yearShown(), calendar->monthShown(), 1);
    QDate month = shown;
    if (week == 0 && day > 7)
        month = shown.addMonths(-1);
    else if (week >= 4 && day < 15)
        month = shown.addMonths(1);
    return {month.year(), month.month(), day};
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

void chooseInCalendar(QCalendarWidget* calendar)
{
    onSelectedApart(calendar->findChild<QAbstractItemView*>(), calendar, [calendar](const QModelIndex& cell) {
        const QDate date = dayOfCell(calendar, cell);
        if (!date.isValid() || date == calendar->selectedDate() || date < calendar->minimumDate() ||
            date > calendar->maximumDate())
            return;
        calendar->setSelectedDate(date);
        emit calendar->clicked(date);
    });
}

} // namespace AccessibleSelection
