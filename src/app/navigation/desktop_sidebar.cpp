#include "app/navigation/desktop_sidebar.h"

#include "app/navigation/member_badge.h"
#include "app/navigation/member_initials.h"
#include "app/navigation/sidebar_item.h"
#include "app/theme/app_colors.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

DesktopSidebar::DesktopSidebar(std::function<void(AppDestinationId)> onSelect, QWidget* parent)
    : QWidget(parent)
    , m_onSelect(std::move(onSelect))
    , m_productName(new QLabel(QStringLiteral("Ulmora")))
    , m_badge(new MemberBadge)
    , m_memberName(new ElidedLabel)
    , m_memberRole(new QLabel)
    , m_memberText(new QWidget)
{
    setObjectName(QStringLiteral("desktopSidebar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 18, 12, 14);
    column->setSpacing(6);

    // Header: the product tile and name.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(6, 0, 6, 12);
    header->setSpacing(10);
    auto* tile = new QLabel;
    tile->setObjectName(QStringLiteral("productTile"));
    tile->setFixedSize(32, 32);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(Icons::pixmap(QStringLiteral("apartment"), Qt::white, 20, devicePixelRatioF()));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(color(AppColors::primary).name()));
    m_productName->setObjectName(QStringLiteral("productName"));
    QFont productFont = m_productName->font();
    productFont.setBold(true);
    productFont.setPointSizeF(productFont.pointSizeF() * 1.3);
    m_productName->setFont(productFont);
    m_productName->setStyleSheet(QStringLiteral("color: white;"));
    header->addWidget(tile);
    header->addWidget(m_productName, 1);
    column->addLayout(header);

    const auto makeItem = [this](AppDestinationId destination) {
        auto* item = new SidebarItem(destination);
        connect(item, &QAbstractButton::clicked, this, [this, destination] {
            if (m_onSelect) {
                m_onSelect(destination);
            }
        });
        m_items.append(item);
        return item;
    };

    // The destinations, scrolling when the window is low.
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(4);
    for (const AppDestinationId destination : sidebarListDestinations()) {
        listLayout->addWidget(makeItem(destination));
    }
    listLayout->addStretch(1);
    scroll->setWidget(list);
    list->setAutoFillBackground(false); // setWidget turned it on
    column->addWidget(scroll, 1);

    column->addWidget(makeItem(AppDestinationId::settings));

    auto* divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 30);"));
    column->addSpacing(6);
    column->addWidget(divider);
    column->addSpacing(8);

    // The member row.
    auto* member = new QHBoxLayout;
    member->setContentsMargins(4, 0, 4, 0);
    member->setSpacing(10);
    member->addWidget(m_badge, 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout(m_memberText);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(1);
    m_memberName->setObjectName(QStringLiteral("memberName"));
    m_memberName->setStyleSheet(QStringLiteral("color: white;"));
    QFont nameFont = m_memberName->font();
    nameFont.setWeight(QFont::DemiBold);
    m_memberName->setFont(nameFont);
    m_memberRole->setObjectName(QStringLiteral("memberRole"));
    m_memberRole->setStyleSheet(QStringLiteral("color: %1;").arg(color(AppColors::sidebarMuted).name()));
    QFont roleFont = m_memberRole->font();
    roleFont.setPointSizeF(roleFont.pointSizeF() * 0.9);
    m_memberRole->setFont(roleFont);
    text->addWidget(m_memberName);
    text->addWidget(m_memberRole);
    member->addWidget(m_memberText, 1);
    column->addLayout(member);

    m_member = CurrentMember{QStringLiteral("Signed in"), std::nullopt};
    setCompact(false);
}

SidebarItem* DesktopSidebar::item(AppDestinationId destination) const
{
    for (SidebarItem* item : m_items) {
        if (item->destination() == destination) {
            return item;
        }
    }
    return nullptr;
}

void DesktopSidebar::setCompact(bool compact)
{
    m_compact = compact;
    setFixedWidth(compact ? kCompactWidth : kWideWidth);
    m_productName->setVisible(!compact);
    for (SidebarItem* item : std::as_const(m_items)) {
        item->setCompact(compact);
    }
    updateMemberRow();
}

void DesktopSidebar::setSelected(AppDestinationId destination)
{
    for (SidebarItem* item : std::as_const(m_items)) {
        item->setSelected(item->destination() == destination);
    }
}

void DesktopSidebar::setMember(const CurrentMember& member)
{
    m_member = member;
    updateMemberRow();
}

void DesktopSidebar::updateMemberRow()
{
    m_badge->setInitials(initialsFor(m_member.displayName));
    m_memberName->setText(m_member.displayName);
    QString role;
    if (m_member.role == WorkspaceRole::owner) {
        role = QStringLiteral("Owner");
    } else if (m_member.role == WorkspaceRole::staff) {
        role = QStringLiteral("Staff");
    }
    m_memberRole->setText(role);
    m_memberRole->setVisible(!role.isEmpty());
    m_memberText->setVisible(!m_compact);
}

void DesktopSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), color(AppColors::navy));
}
