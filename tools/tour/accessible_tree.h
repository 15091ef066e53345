#pragma once

#include <QList>
#include <QStringList>

class QAccessibleInterface;
class QWidget;

// The window as assistive technology walks it: from a route's accessible interface down through
// the children each interface gives (the items of a long list included, made or not), never through
// the widgets themselves.
namespace AccessibleTree {

// Every interface shown under `root`, `root` first, parents before their children.
QList<QAccessibleInterface*> walk(QWidget* root);

// One sentence per fault of the tree under `route`: a child whose parent or index does not lead
// back to where it was found; an enabled control that acts on a click (a button, a pressable row,
// card or date field, a drop-down) without a press action (or for a drop-down a menu); a control
// whose only action is a toggle although a click does more than toggle it (only on/off switches
// and check boxes just toggle); a control with an action but no name.
QStringList faults(QWidget* route);

} // namespace AccessibleTree
