#include "window_rules.h"

#include "accessible_tree.h"
#include "app/navigation/member_badge.h"
#include "app/navigation/sidebar_item.h"
#include "core/widgets/accessible_press.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/form_error_label.h"
#include "platform/ui/overlay.h"
#include "platform/ui/route.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextDocumentFragment>
#include <QToolButton>

namespace {

constexpr int kSlack = 1;        // pixels of rounding a rule forgives
constexpr int kStretchSlack = 4; // extra height nobody sees spread over a widget's content

QList<QWidget*> shownWidgets(QWidget* root)
{
    QList<QWidget*> shown;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (widget->isVisible() && !widget->isWindow())
            shown << widget;
    }
    return shown;
}

QString plainText(const QLabel* label)
{
    if (label->textFormat() == Qt::PlainText)
        return label->text();
    return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
}

QString shownText(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return plainText(label);
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* badge = qobject_cast<const AppStatusBadge*>(widget))
        return badge->text();
    return {};
}

// "QLabel#rentRowName “Asha Rao” in RentTenancyRow#rentTenancyRow": enough to find the widget.
QString describe(const QWidget* widget)
{
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += QLatin1Char('#') + widget->objectName();
    const QString shown = shownText(widget).simplified();
    if (!shown.isEmpty())
        text += QStringLiteral(" “%1”").arg(shown.left(60));
    for (const QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_"))) {
            text += QStringLiteral(" in %1#%2").arg(QString::fromLatin1(p->metaObject()->className()), p->objectName());
            break;
        }
    }
    return text;
}

AccessiblePress* pressable(QWidget* widget)
{
    auto* press = dynamic_cast<AccessiblePress*>(widget);
    return press && press->isPressable() ? press : nullptr;
}

// Scroll bars are left out: the keyboard scrolls a page by moving the focus through it.
bool isControl(QWidget* widget)
{
    if (qobject_cast<QScrollBar*>(widget))
        return false;
    return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
           qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
           qobject_cast<QAbstractSlider*>(widget) || pressable(widget);
}

// The part of the widget's rectangle, in `root`'s coordinates, that its ancestors up to `root` leave
// visible.
QRect visibleRect(const QWidget* widget, const QWidget* root)
{
    QRect visible(widget->mapTo(root, QPoint(0, 0)), widget->size());
    for (const QWidget* p = widget->parentWidget(); p && p != root; p = p->parentWidget())
        visible &= QRect(p->mapTo(root, QPoint(0, 0)), p->size());
    if (root)
        visible &= root->rect();
    return visible;
}

bool isViewportOf(const QWidget* widget, const QAbstractScrollArea** area)
{
    const auto* scroll = widget ? qobject_cast<const QAbstractScrollArea*>(widget->parentWidget()) : nullptr;
    if (scroll && scroll->viewport() == widget) {
        *area = scroll;
        return true;
    }
    return false;
}

void checkText(QWidget* widget, QStringList& faults)
{
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->text().isEmpty())
            return;
        if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height() + kSlack)
                faults << QStringLiteral("%1: its wrapped text needs %2 px of height but has %3")
                              .arg(describe(label))
                              .arg(needed)
                              .arg(label->height());
            return;
        }
        const QSize needed = label->sizeHint();
        const bool elides = qobject_cast<ElidedLabel*>(label) != nullptr;
        if (!elides && needed.width() > label->width() + kSlack)
            faults << QStringLiteral("%1: its text needs %2 px of width but has %3")
                          .arg(describe(label))
                          .arg(needed.width())
                          .arg(label->width());
        if (needed.height() > label->height() + kSlack)
            faults << QStringLiteral("%1: its text needs %2 px of height but has %3")
                          .arg(describe(label))
                          .arg(needed.height())
                          .arg(label->height());
        return;
    }
    // Push buttons draw their whole label; the shared button and chips cut theirs with an ellipsis.
    auto* button = qobject_cast<QPushButton*>(widget);
    if (button && !button->text().isEmpty() && button->sizeHint().width() > button->width() + kSlack)
        faults << QStringLiteral("%1: its label needs %2 px of width but has %3")
                      .arg(describe(button))
                      .arg(button->sizeHint().width())
                      .arg(button->width());
}

void checkInsideParent(QWidget* widget, QWidget* route, QStringList& faults)
{
    QWidget* parent = widget->parentWidget();
    if (!parent || widget == route || qobject_cast<QAbstractScrollArea*>(parent))
        return;
    const QAbstractScrollArea* area = nullptr;
    if (isViewportOf(parent, &area)) {
        if (area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
            widget->geometry().right() > parent->width() - 1 + kSlack)
            faults << QStringLiteral("%1 is %2 px wide in a scroll area %3 px wide that does not scroll sideways")
                          .arg(describe(widget))
                          .arg(widget->width())
                          .arg(parent->width());
        if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
            widget->geometry().bottom() > parent->height() - 1 + kSlack)
            faults << QStringLiteral("%1 is %2 px tall in a scroll area %3 px tall that does not scroll")
                          .arg(describe(widget))
                          .arg(widget->height())
                          .arg(parent->height());
        return;
    }
    const QRect allowed = parent->rect().adjusted(-kSlack, -kSlack, kSlack, kSlack);
    if (!allowed.contains(widget->geometry()))
        faults << QStringLiteral("%1 sticks out of %2 (%3,%4 %5×%6 in %7×%8)")
                      .arg(describe(widget), describe(parent))
                      .arg(widget->x())
                      .arg(widget->y())
                      .arg(widget->width())
                      .arg(widget->height())
                      .arg(parent->width())
                      .arg(parent->height());
}

// Whether any item of the layout takes height it does not need: a stretch, an item of a column with
// a stretch factor, or one that expands vertically.
bool takesExtraHeight(QLayout* layout)
{
    if (layout->expandingDirections() & Qt::Vertical)
        return true;
    auto* box = qobject_cast<QBoxLayout*>(layout);
    const bool column =
        box && (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop);
    for (int i = 0; column && i < box->count(); ++i) {
        if (box->stretch(i) > 0)
            return true;
    }
    return false;
}

// What is sized by its container rather than by its content: a scroll area's content and its
// scroll bars, a page of a stack, a route (page or dialog).
bool sizedByContainer(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    const QAbstractScrollArea* area = nullptr;
    if (isViewportOf(parent, &area) || qobject_cast<const QAbstractScrollArea*>(parent))
        return true;
    return qobject_cast<const QStackedWidget*>(parent) || qobject_cast<const Route*>(widget) || widget->isWindow();
}

// A widget given more height than its content needs, with nothing in its layout to take the rest:
// the content is spread over the height (a row whose name floats in the middle, a caption far
// above its field).
void checkStretched(QWidget* widget, QStringList& faults)
{
    QLayout* layout = widget->layout();
    if (!layout || sizedByContainer(widget) || takesExtraHeight(layout))
        return;
    const int needed = qMax(layout->hasHeightForWidth() ? layout->totalHeightForWidth(widget->width())
                                                        : layout->totalSizeHint().height(),
                            widget->minimumHeight());
    if (widget->height() > needed + kStretchSlack)
        faults << QStringLiteral("%1 is %2 px tall, but its content needs %3")
                      .arg(describe(widget))
                      .arg(widget->height())
                      .arg(needed);
}

// The box layout, somewhere in `layout`, that holds `widget` as an item of its own.
QBoxLayout* boxHolding(QLayout* layout, QWidget* widget)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget)
            return qobject_cast<QBoxLayout*>(layout);
        if (QBoxLayout* inner = boxHolding(item->layout(), widget))
            return inner;
    }
    return nullptr;
}

// A label beside a text field in a row is level with the field's box, also while an error line
// shows under the box.
void checkLevelWithField(QWidget* widget, QStringList& faults)
{
    auto* field = qobject_cast<AppTextField*>(widget);
    auto* frame = field ? field->findChild<FieldFrame*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    QBoxLayout* row = frame && field->parentWidget() ? boxHolding(field->parentWidget()->layout(), field) : nullptr;
    if (!row || (row->direction() != QBoxLayout::LeftToRight && row->direction() != QBoxLayout::RightToLeft))
        return;
    QWidget* parent = field->parentWidget();
    const int boxMiddle = frame->mapTo(parent, frame->rect().center()).y();
    for (int i = 0; i < row->count(); ++i) {
        auto* label = qobject_cast<QLabel*>(row->itemAt(i)->widget());
        if (!label || !label->isVisible() || qAbs(label->geometry().center().y() - boxMiddle) <= 2 * kSlack)
            continue;
        faults << QStringLiteral("%1 is not level with the box of %2 beside it").arg(describe(label), describe(field));
    }
}

void checkOverlaps(const QList<QWidget*>& shown, QWidget* window, QStringList& faults)
{
    QList<std::pair<QWidget*, QRect>> controls;
    for (QWidget* widget : shown) {
        if (!isControl(widget))
            continue;
        const QRect visible = visibleRect(widget, window);
        if (!visible.isEmpty())
            controls.append({widget, visible});
    }
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const auto& [a, ra] = controls[i];
            const auto& [b, rb] = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            const QRect both = ra & rb;
            if (both.width() > kSlack && both.height() > kSlack)
                faults << QStringLiteral("%1 and %2 overlap").arg(describe(a), describe(b));
        }
    }
}

void checkDialogs(QWidget* window, QStringList& faults)
{
    for (Overlay* overlay : window->findChildren<Overlay*>()) {
        if (!overlay->isVisible() || !overlay->parentWidget())
            continue;
        const QRect area = overlay->parentWidget()->rect();
        if (!area.contains(overlay->geometry()))
            faults << QStringLiteral("%1 does not fit the window").arg(describe(overlay));
        const int wanted =
            overlay->hasHeightForWidth() ? overlay->heightForWidth(overlay->width()) : overlay->sizeHint().height();
        if (wanted > overlay->height() + kSlack)
            faults << QStringLiteral("%1 needs %2 px of height but the window leaves it %3")
                          .arg(describe(overlay))
                          .arg(wanted)
                          .arg(overlay->height());
        for (FormErrorLabel* error : overlay->findChildren<FormErrorLabel*>()) {
            if (!error->isVisible() || error->text().isEmpty())
                continue;
            const QRect whole(error->mapTo(overlay, QPoint(0, 0)), error->size());
            if (visibleRect(error, overlay) != whole)
                faults
                    << QStringLiteral("%1 is not fully visible in its dialog without scrolling").arg(describe(error));
        }
    }
}

bool hasControlRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::NoRole:
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::Window:
        return false;
    default:
        return true;
    }
}

bool reachableByTab(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->focusProxy()) {
        if (w->focusPolicy() & Qt::TabFocus)
            return true;
        if (w->focusProxy() == w)
            break;
    }
    return false;
}

// The texts a person reads on a pressable widget: its labels and badges, leaving out nested controls.
QStringList readTexts(QWidget* widget)
{
    QStringList texts;
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (!child->isVisible())
            continue;
        bool inControl = false;
        for (QWidget* p = child; p && p != widget; p = p->parentWidget())
            inControl = inControl || isControl(p);
        if (inControl)
            continue;
        if (qobject_cast<QLabel*>(child) || qobject_cast<AppStatusBadge*>(child)) {
            const QString text = shownText(child).simplified();
            if (!text.isEmpty())
                texts << text;
        }
    }
    return texts;
}

// The label a button shows: its text, without the "&" that marks a mnemonic (the shared button
// paints its text as it is); none for a tool button that shows only its icon.
QString buttonLabel(const QAbstractButton* button)
{
    if (const auto* tool = qobject_cast<const QToolButton*>(button);
        tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return {};
    const QString text = button->text();
    if (qobject_cast<const AppButton*>(button))
        return text.simplified();
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && ++i == text.size())
            break;
        shown += text[i];
    }
    return shown.simplified();
}

void checkAccessible(QWidget* widget, QStringList& faults)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible) {
        if (isControl(widget))
            faults << QStringLiteral("%1 has no accessible interface").arg(describe(widget));
        return;
    }
    const QString name = accessible->text(QAccessible::Name);
    if (isControl(widget)) {
        if (!hasControlRole(accessible->role()))
            faults << QStringLiteral("%1 has no accessible role of a control").arg(describe(widget));
        if (name.trimmed().isEmpty())
            faults << QStringLiteral("%1 has no accessible name").arg(describe(widget));
        else if (name.contains(QLatin1String("  ")))
            faults << QStringLiteral("%1 is named “%2”, with a gap").arg(describe(widget), name);
        if (widget->isEnabled() && !reachableByTab(widget))
            faults << QStringLiteral("%1 cannot be reached with the Tab key").arg(describe(widget));
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        const QString label = buttonLabel(button);
        if (!label.isEmpty() && !name.simplified().contains(label))
            faults << QStringLiteral("%1 is named “%2”, not by the text it shows").arg(describe(widget), name);
    }
    // Texts painted by hand.
    QString painted;
    if (auto* badge = qobject_cast<AppStatusBadge*>(widget))
        painted = badge->text();
    else if (auto* member = qobject_cast<MemberBadge*>(widget))
        painted = member->initials();
    if (!painted.isEmpty() && (accessible->role() != QAccessible::StaticText || name != painted))
        faults << QStringLiteral("%1 does not expose its text").arg(describe(widget));
    const auto checkSelection = [&](bool selected) {
        const QAccessible::State state = accessible->state();
        if (!state.checkable || bool(state.checked) != selected)
            faults << QStringLiteral("%1 does not expose whether it is selected").arg(describe(widget));
    };
    if (auto* chip = qobject_cast<AppFilterChip*>(widget))
        checkSelection(chip->isSelected());
    if (auto* item = qobject_cast<SidebarItem*>(widget)) {
        const QAccessible::State state = accessible->state();
        if (accessible->role() != QAccessible::PageTab || !state.selectable ||
            bool(state.selected) != item->isSelected())
            faults << QStringLiteral("%1 does not expose whether its page is shown").arg(describe(widget));
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget);
               button && button->isCheckable() && !qobject_cast<AppFilterChip*>(widget)) {
        checkSelection(button->isChecked()); // a segment, a switch
    }
    if (pressable(widget)) {
        QAccessibleActionInterface* actions = accessible->actionInterface();
        if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
            faults << QStringLiteral("%1 has no press action").arg(describe(widget));
        for (const QString& text : readTexts(widget)) {
            if (!name.contains(text)) {
                faults
                    << QStringLiteral("%1 is named “%2”, without “%3” that it shows").arg(describe(widget), name, text);
                break;
            }
        }
    }
}

} // namespace

namespace WindowRules {

QStringList layoutFaults(QWidget* window, QWidget* route)
{
    QStringList faults;
    const QList<QWidget*> shown = shownWidgets(route);
    for (QWidget* widget : shown) {
        checkText(widget, faults);
        checkInsideParent(widget, route, faults);
        checkStretched(widget, faults);
        checkLevelWithField(widget, faults);
    }
    checkOverlaps(shown, window, faults);
    checkDialogs(window, faults);
    faults.removeDuplicates();
    return faults;
}

QStringList accessibilityFaults(QWidget* route)
{
    QStringList faults;
    for (QWidget* widget : shownWidgets(route))
        checkAccessible(widget, faults);
    faults += AccessibleTree::faults(route);
    faults.removeDuplicates();
    return faults;
}

} // namespace WindowRules
