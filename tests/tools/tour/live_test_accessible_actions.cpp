// Every page and dialog of the window tour, against the local back end, driven as assistive
// technology drives it: through the accessible interfaces alone, every destination, chip, segment,
// date field, drop-down and pressable row or card is acted on by its press action (a drop-down's
// entry and a picker's day by the toggle of its cell), which must do what a click does: the page
// changes, the chip, segment or entry is chosen, the picker opens and takes the day, the row's page
// or dialog opens. No widget shows as a window of its own on the way. (The tree's rules, names and
// actions, are checked at every width by the window tour's own test.)

#include "accessible_tree.h"
#include "app/navigation/desktop_shell.h"
#include "app/navigation/sidebar_item.h"
#include "app/ulmora_app.h"
#include "core/widgets/accessible_press.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/segmented_control.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/ui/date_picker_dialog.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page.h"
#include "platform/ui/route.h"
#include "platform/ui/snack_bar_host.h"
#include "platform/ui/window_layers.h"
#include "support/shown_windows.h"
#include "tour_test_stage.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCalendarWidget>
#include <QComboBox>
#include <QPointer>
#include <QTest>

#include <optional>

namespace {

// The kinds of control acted on, in the order they are acted on: those that leave the state as it
// was first, those after which the state is entered again last.
enum class Kind {
    dateField,
    segment,
    item,
    dropdown,
    chip,
    destination,
};

const QList<Kind> kKinds = {Kind::dateField, Kind::segment, Kind::item, Kind::dropdown, Kind::chip, Kind::destination};

// What a person sees of the window at a glance: which page or dialog is on top, which destination,
// which notice.
struct Glance {
    int routes = 0;
    QPointer<QWidget> top;
    std::optional<AppDestinationId> destination;
    QPointer<Page> page;
    QString notice;

    bool operator==(const Glance& other) const
    {
        return routes == other.routes && top == other.top && destination == other.destination && page == other.page &&
               notice == other.notice;
    }
};

Glance glance(TourStage& stage)
{
    Glance seen;
    Navigator* navigator = stage.window().navigator();
    seen.routes = navigator->routeCount();
    seen.top = stage.topRoute();
    if (DesktopShell* shell = stage.shell()) {
        seen.destination = shell->selected();
        seen.page = shell->currentPage();
    }
    SnackBarHost* notices = stage.window().layers()->snackBars();
    if (notices->isShowingMessage())
        seen.notice = notices->currentText();
    return seen;
}

bool presses(QAccessibleInterface* node)
{
    QAccessibleActionInterface* actions = node->actionInterface();
    return actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
}

bool enabled(QAccessibleInterface* node)
{
    auto* widget = qobject_cast<QWidget*>(node->object());
    return !node->state().disabled && (!widget || widget->isEnabled());
}

// Which kind of control a click on `node` reaches, when it is one of those acted on.
std::optional<Kind> kindOf(QAccessibleInterface* node, bool underOverlay)
{
    QObject* object = node->object();
    if (qobject_cast<SidebarItem*>(object))
        return underOverlay ? std::nullopt : std::optional(Kind::destination);
    if (qobject_cast<AppFilterChip*>(object))
        return Kind::chip;
    if (qobject_cast<QAbstractButton*>(object) && qobject_cast<SegmentedControl*>(object->parent()))
        return Kind::segment;
    if (qobject_cast<DatePickerField*>(object))
        return Kind::dateField;
    if (qobject_cast<QComboBox*>(object))
        return Kind::dropdown;
    const auto* press = dynamic_cast<AccessiblePress*>(object);
    const bool pressable = object ? press && press->isPressable() : presses(node);
    if (!pressable)
        return std::nullopt;
    QAccessibleInterface* parent = node->parent();
    if (parent && parent->role() == QAccessible::List) {
        // Of a long list, its first item and its last, which is not made until it is acted on.
        const int index = parent->indexOfChild(node);
        return index == 0 || index == parent->childCount() - 1 ? std::optional(Kind::item) : std::nullopt;
    }
    return Kind::item;
}

// The controls of `kind` on top of the window now, in the order the tree gives them.
QList<QAccessibleInterface*> controls(TourStage& stage, Kind kind)
{
    QList<QAccessibleInterface*> found;
    const bool underOverlay = stage.topOverlay() != nullptr;
    for (QAccessibleInterface* node : AccessibleTree::walk(stage.topRoute())) {
        if (enabled(node) && kindOf(node, underOverlay) == kind)
            found << node;
    }
    return found;
}

QString describe(QAccessibleInterface* node)
{
    return QStringLiteral("“%1”").arg(node->text(QAccessible::Name).left(60));
}

void press(QAccessibleInterface* node)
{
    node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// The cells under `view` named `name`, in the tree's order.
QList<QAccessibleInterface*> cellsNamed(QAccessibleInterface* view, const QString& name)
{
    QList<QAccessibleInterface*> cells;
    for (int i = 0; view && i < view->childCount(); ++i) {
        QAccessibleInterface* cell = view->child(i);
        if (cell && cell->text(QAccessible::Name) == name && cell->actionInterface())
            cells << cell;
    }
    return cells;
}

void toggle(QAccessibleInterface* cell)
{
    cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
}

// The list of a drop-down, as assistive technology reaches it: the box's child that is a list.
QAccessibleInterface* listOf(QAccessibleInterface* box)
{
    for (int i = 0; i < box->childCount(); ++i) {
        if (box->child(i) && box->child(i)->role() == QAccessible::List)
            return box->child(i);
    }
    return nullptr;
}

// Takes another day than the picker's by the toggle of its cell, as assistive technology does;
// true when the picker then holds that day.
bool chooseAnotherDay(DatePickerDialog* picker)
{
    const QDate shown = picker->selectedDate();
    const QDate day = shown.addDays(-1) >= picker->firstDate() ? shown.addDays(-1) : shown.addDays(1);
    if (day > picker->lastDate())
        return true;                                           // a picker of one day has no other
    QAccessible::queryAccessibleInterface(picker->calendar()); // the walk of the tree passes the calendar
    QAccessibleInterface* days =
        QAccessible::queryAccessibleInterface(picker->calendar()->findChild<QAbstractItemView*>());
    for (QAccessibleInterface* cell : cellsNamed(days, QString::number(day.day()))) {
        toggle(cell);
        if (picker->selectedDate() == day)
            return true;
    }
    return false;
}

} // namespace

class LiveTestAccessibleActions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_tour.start(); }

    void cleanupTestCase() { m_tour.stop(); }

    void everyControlDoesByItsPressWhatAClickDoes_data() { TourTestStage::addStateRows(); }

    void everyControlDoesByItsPressWhatAClickDoes()
    {
        QFETCH(int, index);
        m_state = tourStates().at(index);
        m_faults.clear();
        const ShownWindows windows;
        enter();
        // A page whose answers are held back stays as it is until they come: nothing settles.
        if (m_tour.gate().mode() != BackendGate::Mode::hold) {
            for (Kind kind : kKinds)
                actOnEvery(kind);
        }
        for (const QString& stray : windows.besides(&m_tour.stage().window()))
            m_faults << QStringLiteral("%1 was shown as a window of its own").arg(stray);
        QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join(QLatin1Char('\n'))));
    }

private:
    void enter()
    {
        m_tour.stage().enter(m_state);
        m_tour.stage().resize(1280);
    }

    // Acts on each control of `kind` in turn, finding it afresh in the tree each time.
    void actOnEvery(Kind kind)
    {
        const qsizetype count = controls(m_tour.stage(), kind).size();
        for (qsizetype i = 0; i < count; ++i) {
            const QList<QAccessibleInterface*> now = controls(m_tour.stage(), kind);
            if (i >= now.size()) {
                m_faults << QStringLiteral("Control %1 of its kind is gone after the ones before were used").arg(i);
                return;
            }
            actOn(kind, now.at(i));
        }
    }

    void actOn(Kind kind, QAccessibleInterface* node)
    {
        const QString name = describe(node);
        if (!presses(node)) {
            m_faults << QStringLiteral("%1 acts on a click but cannot be pressed").arg(name);
            return;
        }
        const Glance before = glance(m_tour.stage());
        QPointer<QObject> object = node->object();
        switch (kind) {
        case Kind::dateField: {
            press(node);
            m_tour.stage().settle();
            auto* picker = qobject_cast<DatePickerDialog*>(m_tour.stage().topOverlay());
            if (!picker) {
                m_faults << QStringLiteral("The date field %1 opened no picker").arg(name);
                break;
            }
            if (!chooseAnotherDay(picker))
                m_faults << QStringLiteral("The picker of %1 took no day by its cell's action").arg(name);
            m_tour.stage().window().navigator()->pop(picker);
            m_tour.stage().settle();
            break;
        }
        case Kind::segment:
        case Kind::chip: {
            press(node);
            m_tour.stage().settle();
            QAccessibleInterface* chosen = object ? QAccessible::queryAccessibleInterface(object) : nullptr;
            auto* chip = qobject_cast<AppFilterChip*>(object);
            if (!chosen || !chosen->state().checked || (chip && !chip->isSelected()))
                m_faults << QStringLiteral("Pressing %1 did not choose it").arg(name);
            break;
        }
        case Kind::dropdown: {
            auto* box = qobject_cast<QComboBox*>(object);
            if (!box || box->count() < 2)
                break;
            const int other = (box->currentIndex() + 1) % box->count();
            const QList<QAccessibleInterface*> cells = cellsNamed(listOf(node), box->itemText(other));
            if (cells.isEmpty()) {
                m_faults << QStringLiteral("The entries of the drop-down %1 cannot be reached").arg(name);
                break;
            }
            toggle(cells.first());
            m_tour.stage().settle();
            if (object && box->currentIndex() != other) // gone: the page was made anew for the entry
                m_faults << QStringLiteral("Choosing an entry of the drop-down %1 did not choose it").arg(name);
            break;
        }
        case Kind::item: {
            press(node);
            m_tour.stage().settle();
            if (glance(m_tour.stage()) == before)
                m_faults << QStringLiteral("Pressing %1 opened nothing").arg(name);
            restore(before);
            break;
        }
        case Kind::destination: {
            auto* item = qobject_cast<SidebarItem*>(object);
            DesktopShell* shell = m_tour.stage().shell();
            if (!item || !shell || item->destination() == shell->selected())
                break;
            press(node);
            m_tour.stage().settle();
            if (shell->selected() != item->destination() || shell->currentPage() == before.page.data() ||
                !QAccessible::queryAccessibleInterface(item)->state().selected)
                m_faults << QStringLiteral("Pressing the destination %1 did not show its page").arg(name);
            break;
        }
        }
    }

    // Back to how the window was before a row or card was pressed: what it opened closed, or else
    // the state entered again.
    void restore(const Glance& before)
    {
        Navigator* navigator = m_tour.stage().window().navigator();
        while (navigator->routeCount() > before.routes) {
            navigator->pop(navigator->topRoute());
            m_tour.stage().settle();
        }
        if (!(glance(m_tour.stage()) == before))
            enter();
    }

    TourTestStage m_tour;
    TourState m_state;
    QStringList m_faults;
};

QTEST_MAIN(LiveTestAccessibleActions)
#include "live_test_accessible_actions.moc"
