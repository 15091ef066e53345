#include "core/widgets/virtual_row_list.h"

#include "app/theme/app_colors.h"
#include "core/widgets/responsive_grid.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kDivider = 1;
// The least height made beyond each edge of the view, so that a little scrolling makes no rows.
// It is at least a row, so that Tab always finds the next row made.
constexpr int kMinimumOverscan = 240;

int heightOf(QWidget* row, int width)
{
    row->ensurePolished();
    const int height = row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
    return std::max(height, row->minimumSizeHint().height());
}

} // namespace

VirtualRowList::VirtualRowList(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void VirtualRowList::setRows(int count, MakeRow makeRow)
{
    m_columnsForWidth = {};
    m_gap = kDivider;
    m_dividers = true;
    m_makeRow = std::move(makeRow);
    restart(count);
}

void VirtualRowList::setSpacedRows(int count, MakeRow makeRow, int spacing)
{
    m_columnsForWidth = {};
    m_gap = spacing;
    m_dividers = false;
    m_makeRow = std::move(makeRow);
    restart(count);
}

void VirtualRowList::setCells(int count, MakeRow makeCell, std::function<int(int)> columnsForWidth, int spacing)
{
    m_cellCount = std::max(count, 0);
    m_makeCell = std::move(makeCell);
    m_columnsForWidth = std::move(columnsForWidth);
    m_columns = std::max(m_columnsForWidth(std::max(layoutWidth(), 0)), 1);
    m_gap = spacing;
    m_dividers = false;
    m_makeRow = [this](int line) { return makeLine(line); };
    restart((m_cellCount + m_columns - 1) / m_columns);
}

void VirtualRowList::restart(int count)
{
    // Dropping a row that holds the focus moves the focus, which may scroll: no placing meanwhile.
    m_placing = true;
    while (!m_rows.empty()) {
        QWidget* row = m_rows.begin()->second;
        m_rows.erase(m_rows.begin());
        dropRow(row);
    }
    m_count = std::max(count, 0);
    ++m_generation;
    m_heights = QList<int>(m_count, -1);
    recomputeTops();
    m_placing = false;
    updateGeometry();
    placeRows();
    update();
}

QWidget* VirtualRowList::makeLine(int line)
{
    auto* cells = new QWidget;
    auto* grid = new ResponsiveGrid(m_columnsForWidth, cells, m_gap);
    grid->setContentsMargins(0, 0, 0, 0);
    const int end = std::min((line + 1) * m_columns, m_cellCount);
    for (int cell = line * m_columns; cell < end; ++cell) {
        grid->addWidget(m_makeCell(cell));
    }
    return cells;
}

QWidget* VirtualRowList::rowAt(int index) const
{
    const auto found = m_rows.find(index);
    return found == m_rows.end() ? nullptr : found->second;
}

QList<QWidget*> VirtualRowList::madeRows() const
{
    QList<QWidget*> rows;
    rows.reserve(static_cast<qsizetype>(m_rows.size()));
    for (const auto& [index, row] : m_rows) {
        rows.append(row);
    }
    return rows;
}

int VirtualRowList::indexOf(const QWidget* row) const
{
    for (const auto& [index, made] : m_rows) {
        if (made == row) {
            return index;
        }
    }
    return -1;
}

QWidget* VirtualRowList::scrollToRow(int index)
{
    if (index < 0 || index >= m_count) {
        return nullptr;
    }
    watchScrollAreas();
    for (const QPointer<QAbstractScrollArea>& area : std::as_const(m_scrollAreas)) {
        auto* scroll = qobject_cast<QScrollArea*>(area.data());
        if (!scroll || !scroll->widget() || !scroll->widget()->isAncestorOf(this)) {
            continue;
        }
        const int top = mapTo(scroll->widget(), QPoint(0, rowTop(index))).y();
        const int height = rowBottom(index) - rowTop(index);
        scroll->ensureVisible(0, top + height / 2, 0, height / 2 + 1);
    }
    placeRows();
    if (!rowAt(index)) {
        // The list is not laid out yet: the row goes where it will be.
        QWidget* row = makeRow(index);
        row->setGeometry(contentsRect().left(), rowTop(index), contentsRect().width(), heightAt(index));
        row->show();
        chainFocus();
    }
    return rowAt(index);
}

QWidget* VirtualRowList::itemAt(int index) const
{
    if (!m_columnsForWidth)
        return rowAt(index);
    QWidget* line = rowAt(index / m_columns);
    QLayoutItem* cell = line && line->layout() ? line->layout()->itemAt(index % m_columns) : nullptr;
    return cell ? cell->widget() : nullptr;
}

int VirtualRowList::indexOfItem(const QWidget* item) const
{
    if (!item)
        return -1;
    if (!m_columnsForWidth)
        return indexOf(item);
    const int line = indexOf(item->parentWidget());
    if (line < 0)
        return -1;
    const int cell = item->parentWidget()->layout()->indexOf(item);
    return cell < 0 ? -1 : line * m_columns + cell;
}

QWidget* VirtualRowList::scrollToItem(int index)
{
    if (index < 0 || index >= itemCount())
        return nullptr;
    if (!m_columnsForWidth)
        return scrollToRow(index);
    scrollToRow(index / m_columns);
    return itemAt(index);
}

QRect VirtualRowList::itemRect(int index) const
{
    if (QWidget* item = itemAt(index))
        return QRect(item->mapTo(this, QPoint(0, 0)), item->size());
    const QRect area = contentsRect();
    const int row = m_columnsForWidth ? index / m_columns : index;
    const QRect line(area.left(), rowTop(row), area.width(), heightAt(row));
    if (!m_columnsForWidth)
        return line;
    // As the grid lays a full line out; a short last line spreads its cards wider.
    const int width = (line.width() - (m_columns - 1) * m_gap) / m_columns;
    return {line.left() + (index % m_columns) * (width + m_gap), line.top(), width, line.height()};
}

QWidget* VirtualRowList::makeItemApart(int index) const
{
    if (index < 0 || index >= itemCount())
        return nullptr;
    return m_columnsForWidth ? m_makeCell(index) : m_makeRow(index);
}

VirtualRowList* VirtualRowList::listOfItem(const QWidget* widget)
{
    QWidget* parent = widget ? widget->parentWidget() : nullptr;
    if (auto* list = qobject_cast<VirtualRowList*>(parent))
        return list->m_columnsForWidth ? nullptr : list;
    auto* list = parent ? qobject_cast<VirtualRowList*>(parent->parentWidget()) : nullptr;
    return list && list->m_columnsForWidth ? list : nullptr;
}

QSize VirtualRowList::sizeHint() const
{
    return {QWidget::sizeHint().width(), totalHeight()};
}

QSize VirtualRowList::minimumSizeHint() const
{
    return {0, totalHeight()};
}

bool VirtualRowList::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
        watchScrollAreas();
        placeRows();
        break;
    case QEvent::Resize:
    case QEvent::Move:
        placeRows();
        break;
    default:
        break;
    }
    return handled;
}

bool VirtualRowList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize || (event->type() == QEvent::ParentChange && watched == m_watchedTop)) {
        placeRows();
    }
    return QWidget::eventFilter(watched, event);
}

void VirtualRowList::keyPressEvent(QKeyEvent* event)
{
    // Keys an item left unused: the arrows move to the item beside (across a line of cards, the one
    // above or below), Home and End to the first and the last item.
    const int focused = focusedItem();
    if (focused < 0 || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool cards = static_cast<bool>(m_columnsForWidth);
    const int down = cards ? m_columns : 1;
    int target = -1;
    switch (event->key()) {
    case Qt::Key_Up:
        target = focused - down;
        break;
    case Qt::Key_Down:
        target = focused + down;
        break;
    case Qt::Key_Left:
        target = cards ? focused - 1 : -1;
        break;
    case Qt::Key_Right:
        target = cards ? focused + 1 : -1;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = itemCount() - 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (target < 0 || target >= itemCount()) {
        // Past the first or the last item: the page scrolls on as it would.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (QWidget* item = scrollToItem(target))
        item->setFocus(Qt::OtherFocusReason);
}

void VirtualRowList::paintEvent(QPaintEvent* event)
{
    if (m_count < 2 || !m_dividers) {
        return;
    }
    QPainter painter(this);
    const QRect area = contentsRect();
    const QColor line = color(AppColors::border);
    const int first = indexAt(event->rect().top());
    const int last = std::min(indexAt(event->rect().bottom()), m_count - 2);
    for (int index = first; index <= last; ++index) {
        painter.fillRect(QRect(area.left(), rowBottom(index), area.width(), m_gap), line);
    }
}

int VirtualRowList::rowTop(int index) const
{
    return m_tops.value(index, contentsMargins().top());
}

int VirtualRowList::rowBottom(int index) const
{
    return rowTop(index + 1) - m_gap;
}

int VirtualRowList::heightAt(int index) const
{
    const int height = m_heights.value(index, -1);
    return height < 0 ? m_rowHeight : height;
}

int VirtualRowList::indexAt(int y) const
{
    if (m_count == 0) {
        return 0;
    }
    // The last row that starts at or above y.
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cbegin() + m_count, y);
    return std::clamp(static_cast<int>(after - m_tops.cbegin()) - 1, 0, m_count - 1);
}

int VirtualRowList::totalHeight() const
{
    const QMargins margins = contentsMargins();
    if (m_count == 0) {
        return margins.top() + margins.bottom();
    }
    return rowBottom(m_count - 1) + margins.bottom();
}

int VirtualRowList::layoutWidth() const
{
    if (testAttribute(Qt::WA_Resized)) {
        return contentsRect().width();
    }
    // Not laid out yet: about as wide as the nearest laid-out widget around it, so that the rows of
    // a first screen are made (and cards counted to a line) for the width they will have.
    const QMargins margins = contentsMargins();
    for (const QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (widget->testAttribute(Qt::WA_Resized) && widget->width() > 0) {
            return std::max(widget->contentsRect().width() - margins.left() - margins.right(), 0);
        }
    }
    return m_columnsForWidth ? -1 : contentsRect().width();
}

QRect VirtualRowList::visibleRect() const
{
    // The list's rectangle clipped by every widget around it, in the list's coordinates.
    QRect shown = rect();
    QPoint offset(0, 0);
    for (const QWidget* widget = this; widget->parentWidget() && !widget->isWindow(); widget = widget->parentWidget()) {
        offset += widget->pos();
        shown = shown.intersected(widget->parentWidget()->rect().translated(-offset));
    }
    return shown;
}

bool VirtualRowList::inItsWindow()
{
    QWidget* top = window();
    const bool inWindow = top->testAttribute(Qt::WA_WState_Created) || top->isVisible();
    QWidget* watch = inWindow || top == this ? nullptr : top;
    if (m_watchedTop != watch) {
        if (m_watchedTop)
            m_watchedTop->removeEventFilter(this);
        m_watchedTop = watch;
        if (watch)
            watch->installEventFilter(this);
    }
    return inWindow;
}

void VirtualRowList::watchScrollAreas()
{
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(widget);
        if (!area || !area->viewport()->isAncestorOf(this)) {
            continue;
        }
        const bool known =
            std::any_of(m_scrollAreas.cbegin(), m_scrollAreas.cend(),
                        [area](const QPointer<QAbstractScrollArea>& watched) { return watched == area; });
        if (known) {
            continue;
        }
        m_scrollAreas.append(area);
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &VirtualRowList::placeRows);
        area->viewport()->installEventFilter(this);
    }
}

void VirtualRowList::placeRows()
{
    if (m_placing || !m_makeRow || (!isVisible() && !inItsWindow())) {
        return;
    }
    const QRect area = contentsRect();
    const int width = layoutWidth();
    if (m_columnsForWidth && width < 0) {
        // Lines of cards wait for a width to take their number of cards from.
        return;
    }
    m_placing = true;
    const bool widthChanged = width != m_width;
    m_width = width;
    if (m_columnsForWidth && std::max(m_columnsForWidth(m_width), 1) != m_columns) {
        // As many cells to a line as the new width takes: the lines again.
        m_columns = std::max(m_columnsForWidth(m_width), 1);
        m_placing = false;
        restart((m_cellCount + m_columns - 1) / m_columns);
        return;
    }
    if (widthChanged && !m_rows.empty()) {
        // Rows may be of another height at another width: measure again.
        m_rowHeight = 0;
        for (const auto& [index, row] : m_rows) {
            m_heights[index] = heightOf(row, m_width);
            if (m_rowHeight == 0) {
                m_rowHeight = m_heights[index];
            }
        }
        recomputeTops();
    }

    if (m_rowHeight == 0 && m_count > 0) {
        // The first row made gives the height of the rows not made yet.
        makeRow(0);
    }
    bool made = false;
    const QRect shown = visibleRect();
    if (m_count > 0 && isVisible() && !shown.isEmpty()) {
        const int overscan = std::max(m_rowHeight + m_gap, kMinimumOverscan);
        const int first = indexAt(shown.top() - overscan);
        const int last = indexAt(shown.bottom() + overscan);
        QWidget* focused = QApplication::focusWidget();
        for (auto it = m_rows.begin(); it != m_rows.end();) {
            QWidget* row = it->second;
            const bool holdsFocus = focused && (row == focused || row->isAncestorOf(focused));
            if ((it->first < first || it->first > last) && !holdsFocus) {
                it = m_rows.erase(it);
                dropRow(row);
            } else {
                ++it;
            }
        }
        for (int index = first; index <= last; ++index) {
            if (!rowAt(index)) {
                makeRow(index);
                made = true;
            }
        }
    } else if (m_count > 0 && m_rows.size() < 2) {
        // Not laid out or not shown yet: the rows of a first screen, so that the list is whole when
        // it first appears: as many as the window shows, and the margin made below a view. Rows made
        // already stay while the list is hidden.
        const int screen = std::max(window()->height(), 800) + std::max(m_rowHeight + m_gap, kMinimumOverscan);
        const int rows = std::min(m_count, screen / std::max(m_rowHeight, 1) + 1);
        for (int index = 0; index < rows; ++index) {
            if (!rowAt(index)) {
                makeRow(index);
                made = true;
            }
        }
    }
    for (const auto& [index, row] : m_rows) {
        row->setGeometry(area.left(), rowTop(index), area.width(), heightAt(index));
        if (row->isHidden()) {
            row->show();
        }
    }
    if (made) {
        chainFocus();
    }
    m_placing = false;
}

QWidget* VirtualRowList::makeRow(int index)
{
    QWidget* row = m_makeRow(index);
    row->setParent(this);
    m_rows[index] = row;
    const int height = heightOf(row, std::max(m_width, 0));
    if (m_rowHeight == 0) {
        m_rowHeight = height;
    }
    if (m_heights.value(index) != height) {
        m_heights[index] = height;
        recomputeTops();
    }
    return row;
}

void VirtualRowList::dropRow(QWidget* row)
{
    // The row may be the one whose press led here: delete it once that press is over.
    row->hide();
    row->setParent(nullptr);
    row->deleteLater();
}

void VirtualRowList::recomputeTops()
{
    const int before = m_tops.value(m_tops.size() - 1, -1);
    m_tops.resize(m_count + 1);
    int top = contentsMargins().top();
    for (int index = 0; index < m_count; ++index) {
        m_tops[index] = top;
        top += heightAt(index) + m_gap;
    }
    m_tops[m_count] = top;
    if (top != before) {
        updateGeometry();
        update();
    }
}

void VirtualRowList::chainFocus()
{
    // Rows made later join the window's focus chain at its end: keep them in list order.
    QWidget* previous = nullptr;
    for (const auto& [index, row] : m_rows) {
        if (row->focusPolicy() == Qt::NoFocus) {
            continue;
        }
        if (previous) {
            QWidget::setTabOrder(previous, row);
        }
        previous = row;
    }
}

int VirtualRowList::focusedItem() const
{
    QWidget* focused = QApplication::focusWidget();
    return focused && focused->focusPolicy() != Qt::NoFocus ? indexOfItem(focused) : -1;
}
