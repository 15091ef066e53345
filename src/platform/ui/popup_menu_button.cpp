/*
 * Shows a menu under an icon button and runs the function tied to the item picked. The menu is a
 * child of the button and is deleted with it.
 */
#include "platform/ui/popup_menu_button.h"

#include "app/theme/app_colors.h"
#include "core/widgets/icons.h"

#include <QMenu>

PopupMenuButton::PopupMenuButton(QWidget* parent, const QString& symbol)
    : QToolButton(parent)
    , m_menu(new QMenu(this))
{
    setProperty("variant", "icon");
    setIcon(Icons::icon(symbol, color(AppColors::muted)));
    setIconSize(QSize(20, 20));
    setToolTip(QStringLiteral("Show menu"));
    setAccessibleName(toolTip());
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, this, &PopupMenuButton::openMenu);
}

QAction* PopupMenuButton::addItem(const QString& text, std::function<void()> action, const QString& objectName)
{
    QAction* item = m_menu->addAction(text);
    if (!objectName.isEmpty()) {
        item->setObjectName(objectName);
    }
    connect(item, &QAction::triggered, this, [action = std::move(action)] {
        // An item may be added with an empty function; picking it then runs nothing.
        if (action) {
            action();
        }
    });
    return item;
}

void PopupMenuButton::openMenu()
{
    // Returns at once; the items' functions run later, from triggered.
    m_menu->popup(mapToGlobal(rect().bottomLeft()));
}
