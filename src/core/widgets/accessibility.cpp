#include "core/widgets/accessibility.h"

#include "core/widgets/accessible_choice.h"
#include "core/widgets/accessible_press.h"
#include "core/widgets/accessible_selection.h"
#include "core/widgets/accessible_texts.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/calendar_days_accessible.h"
#include "core/widgets/chip_group.h"
#include "core/widgets/segmented_control.h"
#include "core/widgets/virtual_row_list.h"
#include "core/widgets/virtual_row_list_accessible.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QTableView>

namespace {

// A status badge: its text, which it paints by hand.
class BadgeAccessible : public QAccessibleWidget {
public:
    explicit BadgeAccessible(AppStatusBadge* badge)
        : QAccessibleWidget(badge, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const AppStatusBadge*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// Something a press activates: its press action, first, does what a click does.
class PressableAccessible : public QAccessibleWidget {
public:
    explicit PressableAccessible(QWidget* widget, QAccessible::Role role = QAccessible::Button)
        : QAccessibleWidget(widget, role)
    {
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (canPress() && widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override
    {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
        } else if (canPress() && widget()->isEnabled()) {
            press();
        }
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        if (action == pressAction())
            return {QStringLiteral("Space"), QStringLiteral("Return")};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

protected:
    virtual bool canPress() const = 0;
    virtual void press() = 0;
};

// A button named by its text as painted (an "&" in it is a character, not a mnemonic), whose press
// is a click.
class ButtonAccessible : public PressableAccessible {
public:
    ButtonAccessible(QAbstractButton* button, QAccessible::Role role)
        : PressableAccessible(button, role)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text();
        return PressableAccessible::text(t);
    }

protected:
    bool canPress() const override { return true; }
    void press() override { button()->click(); }

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// The shared button, which says when it is busy.
class AppButtonAccessible : public ButtonAccessible {
public:
    explicit AppButtonAccessible(AppButton* button)
        : ButtonAccessible(button, QAccessible::Button)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = ButtonAccessible::state();
        state.pressed = button()->isDown();
        state.busy = static_cast<const AppButton*>(button())->isBusy();
        return state;
    }
};

// A button that chooses one thing among a few: a destination as a page tab that is selected while
// its page is shown, a chip or a segment as a radio button that is checked while it is the chosen
// one. Its press is a click, never a toggle (a toggle would change what the button shows as chosen
// and run nothing).
class ChoiceAccessible : public ButtonAccessible {
public:
    ChoiceAccessible(QAbstractButton* button, AccessibleChoice* choice)
        : ButtonAccessible(button, choice->choiceKind() == AccessibleChoice::Kind::destination
                                       ? QAccessible::PageTab
                                       : QAccessible::RadioButton)
        , m_choice(choice)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = ButtonAccessible::state();
        if (m_choice->choiceKind() == AccessibleChoice::Kind::destination) {
            state.selectable = true;
            state.selected = m_choice->isChosen();
        } else {
            state.checkable = true;
            state.checked = m_choice->isChosen();
        }
        return state;
    }

    void doAction(const QString& action) override
    {
        // UI Automation chooses a radio button by toggling it and selects a tab by toggling it
        // while it is not selected: both mean what a click means.
        if (action == toggleAction() &&
            (m_choice->choiceKind() == AccessibleChoice::Kind::oneOfSeveral || !m_choice->isChosen())) {
            ButtonAccessible::doAction(pressAction());
            return;
        }
        ButtonAccessible::doAction(action);
    }

private:
    AccessibleChoice* m_choice;
};

// A row, card or date field that a press activates, named by the texts it shows. An item of a long
// list is a list item (pressable or not); otherwise it is a button while it can be pressed, and a
// card that opens nothing is a group that holds its labels.
class ItemAccessible : public PressableAccessible {
public:
    ItemAccessible(QWidget* widget, AccessiblePress* press, QAccessible::Role alone)
        : PressableAccessible(widget)
        , m_press(press)
        , m_alone(alone)
    {
    }

    QAccessible::Role role() const override
    {
        if (VirtualRowList::listOfItem(widget()))
            return QAccessible::ListItem;
        return canPress() ? QAccessible::Button : m_alone;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || role() == m_alone)
            return PressableAccessible::text(t);
        return nameByShownTexts(widget());
    }

    // A card of a line of cards belongs to the list, not to the line it is laid out in.
    QAccessibleInterface* parent() const override
    {
        if (VirtualRowList* list = VirtualRowList::listOfItem(widget()))
            return QAccessible::queryAccessibleInterface(list);
        return PressableAccessible::parent();
    }

protected:
    bool canPress() const override { return m_press && m_press->isPressable(); }
    void press() override { m_press->press(); }

private:
    AccessiblePress* m_press;
    QAccessible::Role m_alone;
};

// A named group: the chips or segments of one choice.
class GroupAccessible : public QAccessibleWidget {
public:
    explicit GroupAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Grouping)
    {
    }
};

QAccessibleInterface* sharedComponentAccessible(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (auto* badge = qobject_cast<AppStatusBadge*>(widget))
        return new BadgeAccessible(badge);
    if (auto* button = qobject_cast<AppButton*>(widget))
        return new AppButtonAccessible(button);
    if (auto* choice = dynamic_cast<AccessibleChoice*>(widget); choice && qobject_cast<QAbstractButton*>(widget))
        return new ChoiceAccessible(static_cast<QAbstractButton*>(widget), choice);
    if (auto* press = dynamic_cast<AccessiblePress*>(widget))
        return new ItemAccessible(widget, press,
                                  qobject_cast<AppCard*>(widget) ? QAccessible::Grouping : QAccessible::Client);
    if (auto* list = qobject_cast<VirtualRowList*>(widget))
        return new VirtualRowListAccessible(list);
    // Qt's own interfaces serve these; what their entries' toggle does is set up here, before
    // assistive technology can reach an entry.
    if (auto* box = qobject_cast<QComboBox*>(widget)) {
        AccessibleSelection::chooseInDropDown(box);
        return nullptr;
    }
    if (CalendarDaysAccessible::calendarOf(widget))
        return new CalendarDaysAccessible(static_cast<QTableView*>(widget));
    if (qobject_cast<ChipGroup*>(widget) || qobject_cast<SegmentedControl*>(widget))
        return new GroupAccessible(widget);
    // A row of a long list that is not pressable (a ledger line).
    if (VirtualRowList::listOfItem(widget) && !widget->isWindow())
        return new ItemAccessible(widget, nullptr, QAccessible::Client);
    return nullptr;
}

} // namespace

void installAccessibleInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(&sharedComponentAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}
