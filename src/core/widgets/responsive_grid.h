#pragma once

#include "core/widgets/item_list_layout.h"

#include <functional>

// Cards in rows whose number of columns follows the available width (for example 3 from 1080
// pixels, 2 from 700, else 1). The cards of a row share its width equally and take the height of
// the row's tallest card; a last row with fewer cards spreads them over the whole width.
class ResponsiveGrid : public ItemListLayout {
public:
    explicit ResponsiveGrid(std::function<int(int width)> columnsForWidth, QWidget* parent = nullptr, int spacing = 16);

    // The number of columns at the width the grid last had.
    int columnCount() const { return m_columns; }
    int columnsForWidth(int width) const;

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply);
    int measure(int width) const;

    std::function<int(int)> m_columnsForWidth;
    int m_spacing;
    int m_columns = 1;
};
