/*
 * Maps a status to a default text and a colour family, and paints both as a pill with a dot.
 * text() chooses between the given and the default wording; sizeHint() and paintEvent() both go
 * through it, so the measured and the drawn text agree. The constants above the functions serve
 * measuring and painting alike.
 */
#include "core/widgets/app_status_badge.h"

#include "core/widgets/elided_label.h"

#include <QPainter>

namespace {
constexpr int kBadgePaddingX = 10;
constexpr int kDot = 6;
constexpr int kGap = 6;
constexpr int kBadgeHeight = 24;
} // namespace

QString appStatusDefaultText(AppStatus status)
{
    switch (status) {
    case AppStatus::paid:
        return QStringLiteral("PAID");
    case AppStatus::occupied:
        return QStringLiteral("OCCUPIED");
    case AppStatus::partial:
        return QStringLiteral("PARTIAL");
    case AppStatus::dueSoon:
        return QStringLiteral("DUE SOON");
    case AppStatus::overdue:
        return QStringLiteral("OVERDUE");
    case AppStatus::active:
        return QStringLiteral("ACTIVE");
    case AppStatus::pending:
        return QStringLiteral("PENDING");
    case AppStatus::vacant:
        return QStringLiteral("VACANT");
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a new status is not handled.
    return {};
}

const StatusColorFamily& appStatusFamily(AppStatus status)
{
    switch (status) {
    case AppStatus::paid:
    case AppStatus::occupied:
        return StatusColors::success;
    case AppStatus::partial:
    case AppStatus::dueSoon:
        return StatusColors::warning;
    case AppStatus::overdue:
        return StatusColors::error;
    case AppStatus::active:
        return StatusColors::primary;
    case AppStatus::pending:
    case AppStatus::vacant:
        return StatusColors::neutral;
    }
    return StatusColors::neutral;
}

AppStatusBadge::AppStatusBadge(AppStatus status, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_status(status)
    , m_text(text)
{
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    f.setPointSizeF(f.pointSizeF() * 0.82);
    setFont(f);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void AppStatusBadge::setStatus(AppStatus status, const QString& text)
{
    m_status = status;
    m_text = text;
    // Another text can need another width, so the layout has to ask for the size again; update()
    // covers a change of colours alone.
    updateGeometry();
    update();
}

QString AppStatusBadge::text() const
{
    return m_text.isEmpty() ? appStatusDefaultText(m_status) : m_text;
}

QSize AppStatusBadge::sizeHint() const
{
    ensurePolished();
    // The fixed part is 2 * 10 + 6 + 6 = 32, so a text 40 pixels wide gives 72 by 24.
    return {2 * kBadgePaddingX + kDot + kGap + fontMetrics().horizontalAdvance(text()), kBadgeHeight};
}

QSize AppStatusBadge::minimumSizeHint() const
{
    ensurePolished();
    // The layout may squeeze the badge until just the dot and an ellipsis fit.
    return {2 * kBadgePaddingX + kDot + kGap + fontMetrics().horizontalAdvance(QStringLiteral("…")), kBadgeHeight};
}

void AppStatusBadge::paintEvent(QPaintEvent*)
{
    const StatusColorFamily& family = appStatusFamily(m_status);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // In a taller widget the pill stays 24 high and centred: at height 30 it starts at 3 + 0.5.
    // The half pixels keep the 1-pixel outline inside the widget.
    const int h = qMin(height(), kBadgeHeight);
    const QRectF pill(0.5, (height() - h) / 2.0 + 0.5, width() - 1.0, h - 1.0);
    p.setPen(QPen(family.borderColor(), 1));
    p.setBrush(family.panelColor());
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);

    p.setPen(Qt::NoPen);
    p.setBrush(family.textColor());
    p.drawEllipse(QRectF(kBadgePaddingX, height() / 2.0 - kDot / 2.0, kDot, kDot));

    const int x = kBadgePaddingX + kDot + kGap;
    // The text starts at 10 + 6 + 6 = 22, so a badge 100 wide leaves it 100 - 22 - 10 = 68.
    const QString shown = elideToWidth(fontMetrics(), text(), width() - x - kBadgePaddingX);
    p.setPen(family.textColor());
    p.setFont(font());
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}
