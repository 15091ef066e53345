#pragma once

#include <QStringList>

class QWidget;

// Rules that every page and dialog of the window keeps, checked on what the window shows now.
// Each function returns one sentence per fault, naming the widget; none when the rule holds.
namespace WindowRules {

// Text fits its label (unless the label elides or wraps by design), no widget sticks out of a parent
// that does not scroll that way (so every control can be reached), a list row is no taller than its
// content needs, a label beside a text field is level with its box, no two visible controls overlap,
// every dialog fits the window, and every field error of a dialog shows whole inside it without
// scrolling.
QStringList layoutFaults(QWidget* window, QWidget* route);

// Every control of the route is reached with the keyboard and has an accessible name and role;
// a button is named by the text it shows; painted texts (status and member badges) are exposed as
// text; pressable rows, cards and date fields expose a press action and the text they show; filter
// chips, sidebar items, segments and switches expose whether they are selected; and the route's
// accessible tree keeps the rules of AccessibleTree::faults.
QStringList accessibilityFaults(QWidget* route);

} // namespace WindowRules
