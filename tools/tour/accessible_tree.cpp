#include "accessible_tree.h"

#include "core/widgets/accessible_press.h"
#include "core/widgets/app_switch.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QMetaEnum>
#include <QScrollBar>
#include <QWidget>

namespace {

// Deeper than any page nests its widgets: a walk this deep has gone round in a circle.
constexpr int kMaxDepth = 80;

QString describe(QAccessibleInterface* node)
{
    QString text = QStringLiteral("%1 “%2”").arg(
        QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(node->role())),
        node->text(QAccessible::Name).left(60));
    if (QObject* object = node->object()) {
        text += QStringLiteral(" (%1").arg(QString::fromLatin1(object->metaObject()->className()));
        if (!object->objectName().isEmpty())
            text += QLatin1Char('#') + object->objectName();
        text += QLatin1Char(')');
    } else if (QAccessibleInterface* parent = node->parent()) {
        text += QStringLiteral(" (item %1 of a list)").arg(parent->indexOfChild(node));
    }
    return text;
}

void walkFrom(QAccessibleInterface* node, int depth, QList<QAccessibleInterface*>& shown, QStringList* faults)
{
    shown << node;
    if (depth > kMaxDepth) {
        if (faults)
            *faults << QStringLiteral("%1 lies deeper than any page nests: the tree goes round").arg(describe(node));
        return;
    }
    const int count = node->childCount();
    for (int index = 0; index < count; ++index) {
        QAccessibleInterface* child = node->child(index);
        if (!child) {
            if (faults)
                *faults << QStringLiteral("%1 has no child %2 of its %3").arg(describe(node)).arg(index).arg(count);
            continue;
        }
        if (child->state().invisible)
            continue;
        if (faults && child->parent() != node)
            *faults
                << QStringLiteral("%1 is a child of %2 but names another parent").arg(describe(child), describe(node));
        if (faults && node->indexOfChild(child) != index)
            *faults << QStringLiteral("%1 is child %2 of %3, which counts it as %4")
                           .arg(describe(child))
                           .arg(index)
                           .arg(describe(node))
                           .arg(node->indexOfChild(child));
        walkFrom(child, depth + 1, shown, faults);
    }
}

// What a click on the widget does beyond toggling it, when it does: every button but an on/off
// switch or a check box, a pressable row, card or date field, a drop-down.
bool actsOnClick(QWidget* widget)
{
    if (qobject_cast<QScrollBar*>(widget))
        return false;
    if (qobject_cast<AppSwitch*>(widget) || qobject_cast<QCheckBox*>(widget))
        return false;
    if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget))
        return true;
    const auto* press = dynamic_cast<const AccessiblePress*>(widget);
    return press && press->isPressable();
}

void checkNode(QAccessibleInterface* node, QStringList& faults)
{
    QAccessibleActionInterface* actions = node->actionInterface();
    const QStringList names = actions ? actions->actionNames() : QStringList();
    const bool presses = names.contains(QAccessibleActionInterface::pressAction()) ||
                         names.contains(QAccessibleActionInterface::showMenuAction());
    const bool acts = presses || names.contains(QAccessibleActionInterface::toggleAction());
    if (acts && node->text(QAccessible::Name).trimmed().isEmpty())
        faults << QStringLiteral("%1 can be acted on but has no name").arg(describe(node));

    auto* widget = qobject_cast<QWidget*>(node->object());
    if (!widget || !widget->isEnabled() || node->state().disabled || !actsOnClick(widget))
        return;
    if (!presses) {
        faults << (names.contains(QAccessibleActionInterface::toggleAction())
                       ? QStringLiteral("%1 can only be toggled, though a click does more").arg(describe(node))
                       : QStringLiteral("%1 acts on a click but has no press action").arg(describe(node)));
    }
}

} // namespace

namespace AccessibleTree {

QList<QAccessibleInterface*> walk(QWidget* root)
{
    QList<QAccessibleInterface*> shown;
    if (QAccessibleInterface* top = root ? QAccessible::queryAccessibleInterface(root) : nullptr)
        walkFrom(top, 0, shown, nullptr);
    return shown;
}

QStringList faults(QWidget* route)
{
    QStringList faults;
    QAccessibleInterface* top = route ? QAccessible::queryAccessibleInterface(route) : nullptr;
    if (!top)
        return faults;
    QList<QAccessibleInterface*> shown;
    walkFrom(top, 0, shown, &faults);
    for (QAccessibleInterface* node : std::as_const(shown))
        checkNode(node, faults);
    faults.removeDuplicates();
    return faults;
}

} // namespace AccessibleTree
