#pragma once

#include <QFont>
#include <QLabel>
#include <QRgb>
#include <QString>
#include <QtGlobal>

class QFrame;

// A word-wrapped label of a page in one palette colour, with a weight and a size relative to the
// body text.
QLabel* pageLabel(const QString& text, const QString& objectName, QRgb rgba, QFont::Weight weight = QFont::Normal,
                  qreal scale = 1.0);

// A figure's row, named `objectName`: `label` at the left, taking the room there is, and `amount` at
// the right on one line.
QWidget* labelledAmountRow(const QString& objectName, QLabel* label, QLabel* amount);

// Sets the text colour of a label (or any widget) to a palette colour.
void setTextColor(QWidget* widget, QRgb rgba);

// A one-pixel line in the border colour between the rows of a card.
QFrame* dividerLine();
