#include "app/navigation/member_badge.h"

#include "app/theme/app_colors.h"

#include <QPainter>

MemberBadge::MemberBadge(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setObjectName(QStringLiteral("memberBadge"));
    setFixedSize(kSize, kSize);
}

void MemberBadge::setInitials(const QString& initials)
{
    setText(initials);
}

void MemberBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(AppColors::primary));
    painter.drawEllipse(QRectF(rect()));
    QFont font = this->font();
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, text());
}
