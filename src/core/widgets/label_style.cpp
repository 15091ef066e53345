#include "core/widgets/label_style.h"

#include <QPalette>
#include <QWidget>

void setTextColor(QWidget* widget, const QColor& textColor)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, textColor);
    widget->setPalette(palette);
}

void setFontStyle(QWidget* widget, QFont::Weight weight, qreal scale)
{
    QFont font = widget->font();
    font.setWeight(weight);
    if (scale != 1.0) {
        font.setPointSizeF(font.pointSizeF() * scale);
    }
    widget->setFont(font);
}
