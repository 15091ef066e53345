#pragma once

#include <QAccessibleWidget>

#include <map>

class QCalendarWidget;
class QTableView;

// What assistive technology finds in a calendar's month: a table of the days shown (the weekdays'
// names in its first row), as the calendar draws them. A day outside the calendar's range is
// disabled and offers no action, as it is drawn and as a click on it does nothing; any other day is
// chosen by its toggle action as a click chooses it (a day of the month before or after
// shows that month).
class CalendarDaysAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    // The table of `days`, the item view of a calendar.
    explicit CalendarDaysAccessible(QTableView* days);
    ~CalendarDaysAccessible() override;

    // The calendar whose item view `widget` is; none for any other widget.
    static QCalendarWidget* calendarOf(QWidget* widget);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // The cells stand for places in the month, which a change of the month shown leaves in place.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    QTableView* days() const;

    mutable std::map<int, QAccessible::Id> m_cells;
};
