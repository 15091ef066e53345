#pragma once

#include "core/widgets/item_list_layout.h"

// Lays its items out in rows from left to right, wrapping to a new row when the width runs out.
class FlowLayout : public ItemListLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int horizontalSpacing = 8, int verticalSpacing = 8);

    Qt::Orientations expandingDirections() const override { return {}; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    int m_hSpacing;
    int m_vSpacing;
};
