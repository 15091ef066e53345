#include "core/widgets/responsive_grid.h"

#include <QWidget>

namespace {

int itemHeight(const QLayoutItem* item, int width)
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

} // namespace

ResponsiveGrid::ResponsiveGrid(std::function<int(int)> columnsForWidth, QWidget* parent, int spacing)
    : ItemListLayout(parent)
    , m_columnsForWidth(std::move(columnsForWidth))
    , m_spacing(spacing)
{
}

int ResponsiveGrid::columnsForWidth(int width) const
{
    return qMax(1, m_columnsForWidth ? m_columnsForWidth(width) : 1);
}

int ResponsiveGrid::heightForWidth(int width) const
{
    return measure(width);
}

QSize ResponsiveGrid::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : items()) {
        size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize ResponsiveGrid::sizeHint() const
{
    int width = 0;
    for (const QLayoutItem* item : items()) {
        width = qMax(width, item->sizeHint().width());
    }
    const QMargins m = contentsMargins();
    width += m.left() + m.right();
    return {width, measure(width)};
}

void ResponsiveGrid::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int ResponsiveGrid::measure(int width) const
{
    return const_cast<ResponsiveGrid*>(this)->arrange(QRect(0, 0, width, 0), false);
}

int ResponsiveGrid::arrange(const QRect& rect, bool apply)
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : items()) {
        if (!item->isEmpty()) {
            shown.append(item);
        }
    }
    const int columns = columnsForWidth(area.width());
    if (apply) {
        m_columns = columns;
    }
    int y = area.y();
    for (qsizetype start = 0; start < shown.size(); start += columns) {
        const int inRow = static_cast<int>(qMin<qsizetype>(columns, shown.size() - start));
        const int cellWidth = qMax(0, (area.width() - (inRow - 1) * m_spacing) / inRow);
        int rowHeight = 0;
        for (int i = 0; i < inRow; ++i) {
            rowHeight = qMax(rowHeight, itemHeight(shown[start + i], cellWidth));
        }
        if (apply) {
            int x = area.x();
            for (int i = 0; i < inRow; ++i) {
                // the last cell takes the pixels left over by the division
                const int w = i == inRow - 1 ? area.x() + area.width() - x : cellWidth;
                shown[start + i]->setGeometry(QRect(x, y, w, rowHeight));
                x += cellWidth + m_spacing;
            }
        }
        y += rowHeight + m_spacing;
    }
    if (!shown.isEmpty()) {
        y -= m_spacing;
    }
    return y - rect.y() + m.bottom();
}
