#include "core/widgets/virtual_row_list_accessible.h"

#include "core/widgets/accessible_press.h"
#include "core/widgets/accessible_texts.h"
#include "core/widgets/virtual_row_list.h"

#include <QAccessibleActionInterface>
#include <QPointer>
#include <QWindow>

#include <memory>
#include <optional>

namespace {

// An item of a long list while it is not made.
class ItemStandIn : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ItemStandIn(VirtualRowList* list, int index)
        : m_list(list)
        , m_index(index)
        , m_generation(list->generation())
    {
    }

    VirtualRowList* list() const { return m_list; }
    int index() const { return m_index; }

    bool isValid() const override
    {
        return m_list && m_list->generation() == m_generation && m_index < m_list->itemCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_list ? m_list->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? read().name : QString(); }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_list->itemRect(m_index);
        return {m_list->mapToGlobal(local.topLeft()), local.size()};
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.offscreen = true;
        state.disabled = !m_list->isEnabled();
        state.focusable = read().focusable;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (!isValid() || !m_list->isEnabled())
            return names;
        if (read().pressable)
            names << pressAction();
        if (read().focusable)
            names << setFocusAction();
        return names;
    }

    void doAction(const QString& action) override
    {
        if (!actionNames().contains(action))
            return;
        QWidget* item = m_list->scrollToItem(m_index);
        if (!item)
            return;
        if (action == setFocusAction()) {
            item->setFocus(Qt::OtherFocusReason);
        } else if (auto* press = dynamic_cast<AccessiblePress*>(item); press && press->isPressable()) {
            // Last: what the press opens may take the list and this stand-in with it.
            press->press();
        }
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    struct Read {
        QString name;
        bool pressable = false;
        bool focusable = false;
    };

    // What the item would show, read once, when first asked.
    const Read& read() const
    {
        if (!m_read) {
            m_read.emplace();
            if (isValid()) {
                const std::unique_ptr<QWidget> apart(m_list->makeItemApart(m_index));
                if (apart) {
                    m_read->name = nameByShownTexts(apart.get());
                    const auto* press = dynamic_cast<const AccessiblePress*>(apart.get());
                    m_read->pressable = press && press->isPressable();
                    m_read->focusable = apart->focusPolicy() & Qt::TabFocus;
                }
            }
        }
        return *m_read;
    }

    QPointer<VirtualRowList> m_list;
    int m_index;
    int m_generation;
    mutable std::optional<Read> m_read;
};

} // namespace

VirtualRowListAccessible::VirtualRowListAccessible(VirtualRowList* list)
    : QAccessibleWidget(list, QAccessible::List)
{
}

VirtualRowListAccessible::~VirtualRowListAccessible()
{
    dropStandIns();
}

VirtualRowList* VirtualRowListAccessible::list() const
{
    return static_cast<VirtualRowList*>(widget());
}

void VirtualRowListAccessible::dropStandIns() const
{
    for (const auto& [index, id] : m_standIns)
        QAccessible::deleteAccessibleInterface(id);
    m_standIns.clear();
}

int VirtualRowListAccessible::childCount() const
{
    return list()->itemCount();
}

QAccessibleInterface* VirtualRowListAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    if (QWidget* item = list()->itemAt(index))
        return QAccessible::queryAccessibleInterface(item);
    if (m_generation != list()->generation()) {
        dropStandIns();
        m_generation = list()->generation();
    }
    const auto known = m_standIns.find(index);
    if (known != m_standIns.end()) {
        if (QAccessibleInterface* standIn = QAccessible::accessibleInterface(known->second))
            return standIn;
    }
    auto* standIn = new ItemStandIn(list(), index);
    m_standIns[index] = QAccessible::registerAccessibleInterface(standIn);
    return standIn;
}

int VirtualRowListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    if (const auto* standIn = dynamic_cast<const ItemStandIn*>(child))
        return standIn->list() == list() && standIn->isValid() ? standIn->index() : -1;
    return list()->indexOfItem(qobject_cast<const QWidget*>(child->object()));
}

QAccessibleInterface* VirtualRowListAccessible::childAt(int x, int y) const
{
    const QPoint point = list()->mapFromGlobal(QPoint(x, y));
    for (QWidget* row : list()->madeRows()) {
        if (!row->geometry().contains(point))
            continue;
        QWidget* under = row->childAt(row->mapFrom(list(), point));
        for (QWidget* item = under ? under : row; item && item != list(); item = item->parentWidget()) {
            if (list()->indexOfItem(item) >= 0)
                return QAccessible::queryAccessibleInterface(item);
        }
        return list()->indexOfItem(row) >= 0 ? QAccessible::queryAccessibleInterface(row) : nullptr;
    }
    return nullptr;
}
