#pragma once

#include "app/navigation/app_destination.h"
#include "production/entities/workspace.h"

#include <QList>
#include <QWidget>

#include <functional>

class ElidedLabel;
class MemberBadge;
class QLabel;
class SidebarItem;

// The shell's sidebar on the dark navy: the product header, the destinations (settings pinned at
// the foot) and the signed-in member. Compact (76 pixels) it shows symbols only, else (232 pixels)
// labels, the product name and the member's name and role.
class DesktopSidebar : public QWidget {
    Q_OBJECT
public:
    explicit DesktopSidebar(std::function<void(AppDestinationId)> onSelect, QWidget* parent = nullptr);

    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    void setSelected(AppDestinationId destination);
    void setMember(const CurrentMember& member);

    SidebarItem* item(AppDestinationId destination) const;
    QLabel* productName() const { return m_productName; }
    MemberBadge* memberBadge() const { return m_badge; }
    ElidedLabel* memberName() const { return m_memberName; }
    QLabel* memberRole() const { return m_memberRole; }

    static constexpr int kCompactWidth = 76;
    static constexpr int kWideWidth = 232;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateMemberRow();

    std::function<void(AppDestinationId)> m_onSelect;
    bool m_compact = false;
    QList<SidebarItem*> m_items;
    QLabel* m_productName;
    MemberBadge* m_badge;
    ElidedLabel* m_memberName;
    QLabel* m_memberRole;
    QWidget* m_memberText;
    CurrentMember m_member;
};
