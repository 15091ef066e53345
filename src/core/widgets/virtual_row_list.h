#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

class QAbstractScrollArea;

// A long list that makes only the rows that can be seen, and a few above and below
// them, one under the other with a 1-pixel divider between rows (or a spacing), or cards in lines
// of as many as the width takes. It is as tall as all its rows
// together, so the scroll area around it scrolls as if every row were there; rows are made as they
// scroll into view and deleted once they are far out of it (never the row that holds the focus).
// A row not made yet counts as tall as the first row made: the rows of one list should be alike.
// While the list is in widgets that are not in a window yet (a card being built), it makes no rows:
// a row is styled when it is measured, and the style sheet styles every widget of a tree again
// each time the tree is put in another widget. It makes its first screen once it is in its window.
//
// Its items are its rows, or its cards when they stand in lines. Assistive technology finds every
// item of the list, made or not (virtual_row_list_accessible.h); the keyboard moves the focus from
// item to item with the arrow keys, Home and End, as well as with Tab.
class VirtualRowList : public QWidget {
    Q_OBJECT
public:
    // Makes the row at `index`; the list takes it over.
    using MakeRow = std::function<QWidget*(int index)>;

    explicit VirtualRowList(QWidget* parent = nullptr);

    // Lists `count` rows made by `makeRow` in place of the earlier ones, all of which are dropped.
    void setRows(int count, MakeRow makeRow);
    // The same with the rows `spacing` apart and nothing drawn between them (rows that are cards).
    void setSpacedRows(int count, MakeRow makeRow, int spacing);
    // Lists `count` cards made by `makeCell`, `columnsForWidth(width)` to a line, `spacing` apart
    // across and down, as a ResponsiveGrid lays them out; a line is a row of the list.
    void setCells(int count, MakeRow makeCell, std::function<int(int width)> columnsForWidth, int spacing);
    // The rows (or lines of cards) listed.
    int count() const { return m_count; }

    // The row at `index` while it is made, else null.
    QWidget* rowAt(int index) const;
    // The rows made now, in list order.
    QList<QWidget*> madeRows() const;
    // The index of a row made now, or -1.
    int indexOf(const QWidget* row) const;
    // Scrolls the scroll area around the list until the row at `index` is in view, and returns it.
    QWidget* scrollToRow(int index);

    // The items listed: the rows, or the cards of lines of cards.
    int itemCount() const { return m_columnsForWidth ? m_cellCount : m_count; }
    // The item at `index` while it is made, else null.
    QWidget* itemAt(int index) const;
    // The index of an item made now, or -1.
    int indexOfItem(const QWidget* item) const;
    // Scrolls until the item at `index` is in view, and returns it.
    QWidget* scrollToItem(int index);
    // Where the item at `index` stands or will stand, in the list's coordinates.
    QRect itemRect(int index) const;
    // A new widget of the item at `index`, outside the list and never shown, to read what the item
    // would show; the caller deletes it.
    QWidget* makeItemApart(int index) const;
    // Counts up each time the list is given other rows.
    int generation() const { return m_generation; }
    // The list whose item `widget` is, or null.
    static VirtualRowList* listOfItem(const QWidget* widget);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the row at `index` starts, and where the one after it would.
    int rowTop(int index) const;
    int rowBottom(int index) const;
    int heightAt(int index) const;
    int indexAt(int y) const;
    int totalHeight() const;
    // The width the rows are laid out at; -1 while unknown.
    int layoutWidth() const;
    // The part of the list the window shows, in the list's coordinates.
    QRect visibleRect() const;
    // Whether the list is in the window it will be shown in (a window made or shown); if not, it
    // watches the outermost widget around it until that is put in one.
    bool inItsWindow();
    void watchScrollAreas();
    // Makes the rows in and around view, drops the others and places them all.
    void placeRows();
    QWidget* makeRow(int index);
    void dropRow(QWidget* row);
    void recomputeTops();
    void restart(int count);
    QWidget* makeLine(int line);
    void chainFocus();
    // The item that the focus is on, or -1.
    int focusedItem() const;

    int m_count = 0;
    MakeRow m_makeRow;
    // Lines of cards: the cards and how many go to a line.
    int m_cellCount = 0;
    MakeRow m_makeCell;
    std::function<int(int)> m_columnsForWidth;
    int m_columns = 1;
    // Between two rows: a divider, or the cards' spacing.
    int m_gap = 1;
    bool m_dividers = true;
    std::map<int, QWidget*> m_rows;
    // Heights of the rows made at least once; other rows take m_rowHeight.
    QList<int> m_heights;
    QList<int> m_tops;
    int m_rowHeight = 0;
    int m_width = -1;
    int m_generation = 0;
    bool m_placing = false;
    QList<QPointer<QAbstractScrollArea>> m_scrollAreas;
    // The outermost widget around the list while that is not in a window.
    QPointer<QWidget> m_watchedTop;
};
