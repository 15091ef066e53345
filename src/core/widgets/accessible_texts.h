#pragma once

#include <QStringList>

class QWidget;

// The texts a person reads inside `widget` (its labels and status badges, in the order of its
// children), leaving out hidden widgets and nested controls, which are read on their own.
QStringList shownTexts(const QWidget* widget);

// What assistive technology calls a row, card or date field: a name given to it first (the caption
// a page shows beside a date field), then the texts it shows, each once, joined by ", ".
QString nameByShownTexts(const QWidget* widget);
