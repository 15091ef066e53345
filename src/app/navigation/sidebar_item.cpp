#include "app/navigation/sidebar_item.h"

#include "app/theme/app_colors.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icons.h"

#include <QAccessible>
#include <QPainter>

namespace {
constexpr int kHeight = 44;
constexpr int kSymbolSize = 22;
} // namespace

SidebarItem::SidebarItem(AppDestinationId destination, QWidget* parent)
    : QAbstractButton(parent)
    , m_destination(destination)
{
    setObjectName(QStringLiteral("sidebarItem"));
    setText(appDestination(destination).label);
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarItem::setCompact(bool compact)
{
    m_compact = compact;
    setToolTip(compact ? text() : QString());
    updateGeometry();
    update();
}

void SidebarItem::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
    QAccessibleEvent event(this, selected ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
    QAccessible::updateAccessibility(&event);
}

QString SidebarItem::shownLabel() const
{
    return m_compact ? QString() : text();
}

QSize SidebarItem::sizeHint() const
{
    if (m_compact) {
        return {kHeight + 8, kHeight};
    }
    return {QFontMetrics(labelFont()).horizontalAdvance(text()) + kSymbolSize + 44, kHeight};
}

QSize SidebarItem::minimumSizeHint() const
{
    return {kHeight, kHeight};
}

QFont SidebarItem::labelFont() const
{
    QFont font = this->font();
    font.setWeight(m_selected ? QFont::DemiBold : QFont::Medium);
    return font;
}

void SidebarItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect());
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(AppColors::primary));
        painter.drawRoundedRect(area, 8, 8);
    } else if (m_hovered) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 20));
        painter.drawRoundedRect(area, 8, 8);
    }
    const QColor ink = m_selected ? QColor(Qt::white) : color(AppColors::sidebarMuted);
    const AppDestination& destination = appDestination(m_destination);
    const QString symbol = m_selected ? destination.selectedSymbol : destination.symbol;
    if (m_compact) {
        const QRectF symbolRect((width() - kSymbolSize) / 2.0, (height() - kSymbolSize) / 2.0, kSymbolSize,
                                kSymbolSize);
        Icons::paint(painter, symbolRect, symbol, ink);
        return;
    }
    const QRectF symbolRect(14, (height() - kSymbolSize) / 2.0, kSymbolSize, kSymbolSize);
    Icons::paint(painter, symbolRect, symbol, ink);
    painter.setFont(labelFont());
    painter.setPen(ink);
    const int left = 14 + kSymbolSize + 12;
    const QRect textRect(left, 0, std::max(0, width() - left - 10), height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     elideToWidth(painter.fontMetrics(), text(), textRect.width()));
}

void SidebarItem::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarItem::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
