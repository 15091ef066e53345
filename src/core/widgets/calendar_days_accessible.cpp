/*
 * Presents the day grid of a QCalendarWidget to assistive technology as a table. The table makes a
 * DayCell when a position is first asked for, registers it with QAccessible and keeps its id in
 * m_cells, so that later requests get the same object. A cell stores just its view, row and column
 * and reads the rest from the model when asked, so a change of month shows through existing cells.
 * For an action, the cell works out its date and chooses it in the calendar.
 */
#include "core/widgets/calendar_days_accessible.h"

#include <QAccessibleActionInterface>
#include <QCalendarWidget>
#include <QDate>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>
#include <QWindow>

namespace {

// With a header, row 0 holds the weekday names and the weeks start at row 1; without one they
// start at row 0.
bool hasWeekdayRow(const QCalendarWidget* calendar)
{
    return calendar->horizontalHeaderFormat() != QCalendarWidget::NoHorizontalHeader;
}

// The date of the day in the calendar's cell: its day number in the month shown, or in the month
// before (in the first week) or after (in the last two weeks).
QDate dayOfCell(const QCalendarWidget* calendar, const QModelIndex& cell)
{
    bool isNumber = false;
    // The cell offers its day just as text, and a weekday's name fails to convert, which leads to
    // an invalid date.
    const int day = cell.data(Qt::DisplayRole).toString().toInt(&isNumber);
    if (!isNumber || day < 1)
        return {};
    const int week = cell.row() - (hasWeekdayRow(calendar) ? 1 : 0);
    // Day 1 exists in every month, so addMonths() never has to shorten the date.
    const QDate shown(calendar->yearShown(), calendar->monthShown(), 1);
    // In week 0 the shown month has no day above 7, and from week 4 on it has none below 15. With
    // May shown, a 30 in week 0 is 30 April and a 3 in week 5 is 3 June.
    QDate month = shown;
    if (week == 0 && day > 7)
        month = shown.addMonths(-1);
    else if (week >= 4 && day < 15)
        month = shown.addMonths(1);
    return {month.year(), month.month(), day};
}

// One cell of the month: a weekday's name or a day.
class DayCell : public QAccessibleInterface, public QAccessibleTableCellInterface, public QAccessibleActionInterface {
public:
    DayCell(QTableView* days, int row, int column)
        : m_days(days)
        , m_row(row)
        , m_column(column)
    {
    }

    bool isValid() const override
    {
        // Asked anew on each call, since the view can be destroyed or its model replaced while a
        // client still holds the cell.
        return m_days && m_days->model() && m_row < m_days->model()->rowCount() &&
               m_column < m_days->model()->columnCount();
    }
    // With no QObject behind it, a cell cannot be looked up by object, so the table tracks it by
    // its registered id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_days ? m_days->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_days ? QAccessible::queryAccessibleInterface(m_days.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name)
            return {};
        return index().data(Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_days->visualRect(index());
        // visualRect() is relative to the viewport, while accessibility clients expect screen
        // coordinates.
        return {m_days->viewport()->mapToGlobal(local.topLeft()), local.size()};
    }

    QAccessible::Role role() const override { return isWeekday() ? QAccessible::ColumnHeader : QAccessible::Cell; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        if (isWeekday())
            return state;
        // The calendar gives the days outside its range no flags at all.
        const Qt::ItemFlags flags = index().flags();
        // A day without flags reads as disabled, which also makes it neither selectable nor
        // focusable and, through choosable(), takes away its action.
        state.disabled = !m_days->isEnabled() || !(flags & Qt::ItemIsEnabled);
        state.selectable = !state.disabled && (flags & Qt::ItemIsSelectable);
        state.focusable = state.selectable;
        state.selected = m_days->selectionModel() && m_days->selectionModel()->isSelected(index());
        state.focused = m_days->hasFocus() && m_days->currentIndex() == index();
        const QRect shown(m_days->viewport()->mapToGlobal(QPoint(0, 0)), m_days->viewport()->size());
        state.invisible = !m_days->isVisible() || !shown.intersects(rect());
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override { return state().selected; }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        const QCalendarWidget* calendar = calendarOfDays();
        if (!calendar || isWeekday() || !hasWeekdayRow(calendar))
            return {};
        // The header is fetched through the table, so the client gets the same registered cell as
        // when it walks the table itself.
        QAccessibleInterface* table = parent();
        QAccessibleTableInterface* cells = table ? table->tableInterface() : nullptr;
        QAccessibleInterface* header = cells ? cells->cellAt(0, m_column) : nullptr;
        return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    QStringList actionNames() const override
    {
        if (!choosable())
            return {};
        return {toggleAction()};
    }

    void doAction(const QString& action) override
    {
        // Guards the lines below as well: the list is empty for an invalid cell, a weekday or a
        // view without a calendar, so the index and the calendar are usable from here on.
        if (!actionNames().contains(action))
            return;
        QCalendarWidget* calendar = calendarOfDays();
        // Worked out before the selection changes: choosing a day of a neighbouring month turns
        // the page, and the cell then shows another day.
        const QDate date = dayOfCell(calendar, index());
        if (!date.isValid() || date < calendar->minimumDate() || date > calendar->maximumDate())
            return;
        if (date != calendar->selectedDate())
            calendar->setSelectedDate(date);
        // Setting the date from code does not emit clicked(), so it is sent here for listeners
        // waiting for a click, even when the day was already selected.
        emit calendar->clicked(date);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Needs the view and its model, so isValid() has to hold before this is called.
    QModelIndex index() const { return m_days->model()->index(m_row, m_column); }
    QCalendarWidget* calendarOfDays() const { return m_days ? CalendarDaysAccessible::calendarOf(m_days) : nullptr; }
    bool isWeekday() const
    {
        const QCalendarWidget* calendar = calendarOfDays();
        return calendar && m_row == 0 && hasWeekdayRow(calendar);
    }
    // A day the calendar lets a click choose.
    bool choosable() const
    {
        if (!isValid() || isWeekday() || !calendarOfDays())
            return false;
        const QAccessible::State now = state();
        return !now.disabled;
    }

    // Becomes null when the view is destroyed, which isValid(), window() and parent() test for.
    QPointer<QTableView> m_days;
    int m_row;
    int m_column;
};

} // namespace

CalendarDaysAccessible::CalendarDaysAccessible(QTableView* days)
    : QAccessibleWidget(days, QAccessible::Table)
{
}

CalendarDaysAccessible::~CalendarDaysAccessible()
{
    // The registered cells belong to QAccessible's cache and would stay there after the table has
    // gone, so they are deleted by id.
    for (const auto& [index, id] : m_cells)
        QAccessible::deleteAccessibleInterface(id);
}

QCalendarWidget* CalendarDaysAccessible::calendarOf(QWidget* widget)
{
    auto* view = qobject_cast<QTableView*>(widget);
    auto* calendar = view ? qobject_cast<QCalendarWidget*>(view->parentWidget()) : nullptr;
    // A table view directly inside a calendar counts only if it is the one findChild() returns. A
    // null widget or one of another type gives null.
    return calendar && calendar->findChild<QTableView*>() == view ? calendar : nullptr;
}

QTableView* CalendarDaysAccessible::days() const
{
    // The constructor accepts nothing but a QTableView, so the cast needs no check.
    return static_cast<QTableView*>(widget());
}

int CalendarDaysAccessible::rowCount() const
{
    return days()->model() ? days()->model()->rowCount() : 0;
}

int CalendarDaysAccessible::columnCount() const
{
    return days()->model() ? days()->model()->columnCount() : 0;
}

int CalendarDaysAccessible::childCount() const
{
    return rowCount() * columnCount();
}

QAccessibleInterface* CalendarDaysAccessible::child(int index) const
{
    // Without a model childCount() is 0 and any index is refused here, so the divisions below
    // never meet zero columns.
    if (index < 0 || index >= childCount())
        return nullptr;
    const auto known = m_cells.find(index);
    if (known != m_cells.end()) {
        // An id whose interface is no longer registered gives null; a new cell is then made and
        // its id replaces the old one.
        if (QAccessibleInterface* cell = QAccessible::accessibleInterface(known->second))
            return cell;
    }
    // Cells are numbered row by row: with 8 columns, index 19 is row 2, column 3. indexOfChild()
    // goes back with 2 * 8 + 3.
    auto* cell = new DayCell(days(), index / columnCount(), index % columnCount());
    m_cells[index] = QAccessible::registerAccessibleInterface(cell);
    return cell;
}

int CalendarDaysAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* cell = child ? dynamic_cast<const DayCell*>(child) : nullptr;
    // Refuses interfaces of another kind and day cells that belong to another table.
    if (!cell || cell->parent() != this)
        return -1;
    return cell->rowIndex() * columnCount() + cell->columnIndex();
}

QAccessibleInterface* CalendarDaysAccessible::childAt(int x, int y) const
{
    // The point comes in screen coordinates and indexAt() expects viewport ones. A point outside
    // the cells gives an invalid index, hence null.
    const QModelIndex under = days()->indexAt(days()->viewport()->mapFromGlobal(QPoint(x, y)));
    return under.isValid() ? cellAt(under.row(), under.column()) : nullptr;
}

QAccessibleInterface* CalendarDaysAccessible::focusChild() const
{
    const QModelIndex current = days()->currentIndex();
    return days()->hasFocus() && current.isValid() ? cellAt(current.row(), current.column()) : nullptr;
}

void* CalendarDaysAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* CalendarDaysAccessible::cellAt(int row, int column) const
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return nullptr;
    // Goes through child(), so asking by row and column or by index yields the same object.
    return child(row * columnCount() + column);
}

int CalendarDaysAccessible::selectedCellCount() const
{
    return int(selectedCells().size());
}

QList<QAccessibleInterface*> CalendarDaysAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    if (!days()->selectionModel())
        return cells;
    for (const QModelIndex& selected : days()->selectionModel()->selectedIndexes()) {
        // cellAt() can return null for a position outside the table, and such entries are left
        // out.
        if (QAccessibleInterface* cell = cellAt(selected.row(), selected.column()))
            cells.append(cell);
    }
    return cells;
}

QString CalendarDaysAccessible::columnDescription(int column) const
{
    const QCalendarWidget* calendar = calendarOf(days());
    // Without the weekday row, row 0 holds days, whose numbers would be wrong as column names.
    if (!calendar || !hasWeekdayRow(calendar) || !days()->model())
        return {};
    return days()->model()->index(0, column).data(Qt::DisplayRole).toString();
}
