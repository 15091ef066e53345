#pragma once

#include <QToolButton>

#include <functional>

class QMenu;
class QAction;

// An icon button ("more" by default) that opens a menu below itself without blocking: the menu is
// shown with QMenu::popup and its items run their actions when triggered.
class PopupMenuButton : public QToolButton {
    Q_OBJECT
public:
    explicit PopupMenuButton(QWidget* parent = nullptr, const QString& symbol = QStringLiteral("more_vert"));

    // Adds an item; `objectName` lets tests find it.
    QAction* addItem(const QString& text, std::function<void()> action, const QString& objectName = {});

    QMenu* menu() const { return m_menu; }

    // Opens the menu below the button.
    void openMenu();

private:
    QMenu* m_menu;
};
