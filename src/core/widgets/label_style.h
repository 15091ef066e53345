#pragma once

#include <QColor>
#include <QFont>

class QWidget;

// Small helpers for the look of labels drawn in one of the palette roles.
// The text colour of `widget` (a label's WindowText).
void setTextColor(QWidget* widget, const QColor& textColor);
// The weight of the widget's font, and its size as a multiple of the current one.
void setFontStyle(QWidget* widget, QFont::Weight weight, qreal scale = 1.0);
