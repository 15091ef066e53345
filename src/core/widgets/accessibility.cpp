#include "core/widgets/accessibility.h"

#include "core/widgets/accessible_choice.h"
#include "core/widgets/accessible_press.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/chip_group.h"
#include "core/widgets/segmented_control.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocumentFragment>

namespace {

// A control inside a pressable widget is read on its own, not as part of the widget's name.
bool isControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget) || dynamic_cast<const AccessiblePress*>(widget);
}

QString labelText(const QLabel* label)
{
    const QString text = label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text())
                             ? label->text()
                             : QTextDocumentFragment::fromHtml(label->text()).toPlainText();
    return text.simplified();
}

// The texts shown inside `widget`, in the order of its children, leaving out nested controls.
void collectTexts(const QWidget* widget, QStringList& texts)
{
    for (const QObject* child : widget->children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        if (!w || w->isHidden() || w->isWindow() || isControl(w))
            continue;
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(w))
            text = labelText(label);
        else if (const auto* badge = qobject_cast<const AppStatusBadge*>(w))
            text = badge->text();
        if (!text.isEmpty())
            texts << text;
        collectTexts(w, texts);
    }
}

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

// Something a press activates: a button whose press action does what a click does.
class PressableAccessible : public QAccessibleWidget {
public:
    explicit PressableAccessible(QWidget* widget, QAccessible::Role role = QAccessible::Button)
        : QAccessibleWidget(widget, role)
    {
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (canPress())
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

// A pressable row, card or date field: a button named by the texts it shows.
class PressAccessible : public PressableAccessible {
public:
    PressAccessible(QWidget* widget, AccessiblePress* press)
        : PressableAccessible(widget)
        , m_press(press)
    {
    }

    // A name given to the widget comes first (the caption a page shows beside a date field), then
    // what the widget shows.
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return PressableAccessible::text(t);
        QStringList texts;
        if (!widget()->accessibleName().isEmpty())
            texts << widget()->accessibleName();
        collectTexts(widget(), texts);
        texts.removeDuplicates();
        return texts.join(QStringLiteral(", "));
    }

protected:
    bool canPress() const override { return m_press->isPressable(); }
    void press() override { m_press->press(); }

private:
    AccessiblePress* m_press;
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
        return new PressAccessible(widget, press);
    if (qobject_cast<ChipGroup*>(widget) || qobject_cast<SegmentedControl*>(widget))
        return new GroupAccessible(widget);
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
