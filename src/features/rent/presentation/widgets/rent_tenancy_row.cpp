#include "features/rent/presentation/widgets/rent_tenancy_row.h"

#include "app/theme/app_colors.h"
#include "core/utils/currency_format.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icons.h"
#include "features/rent/presentation/widgets/ledger_row_parts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

RentTenancyRow::RentTenancyRow(const TenancyRentBreakdown& breakdown, std::function<void()> tap, QWidget* parent)
    : QWidget(parent)
    , m_tap(std::move(tap))
{
    setObjectName(QStringLiteral("rentTenancyRow"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);

    const Tenant& tenant = breakdown.tenant;
    m_name = ledgerPrimaryText(tenant.fullName, QStringLiteral("rentRowName"));
    m_place = ledgerSecondaryText(tenant.propertyName.value_or(QString()) + QStringLiteral(" • ") +
                                      tenant.unitLabel.value_or(QString()),
                                  QStringLiteral("rentRowPlace"));
    m_balance = ledgerPrimaryText(formatInr(static_cast<double>(breakdown.balanceMinorUnits) / 100.0),
                                  QStringLiteral("rentRowBalance"));

    auto* start = new QVBoxLayout;
    start->setSpacing(4);
    start->addWidget(m_name);
    start->addWidget(m_place);
    auto* end = new QVBoxLayout;
    end->setSpacing(4);
    end->addWidget(m_balance, 0, Qt::AlignRight);
    if (breakdown.worstStatus) {
        m_badge = new AppStatusBadge(appStatusForRentCharge(*breakdown.worstStatus));
        m_badge->setObjectName(QStringLiteral("rentRowStatus"));
        end->addWidget(m_badge, 0, Qt::AlignRight);
    } else {
        m_noCharges = ledgerSecondaryText(QStringLiteral("No charges yet"), QStringLiteral("rentRowNoCharges"));
        QPalette palette = m_noCharges->palette();
        palette.setColor(QPalette::WindowText, color(AppColors::faint));
        m_noCharges->setPalette(palette);
        m_noCharges->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        end->addWidget(m_noCharges, 0, Qt::AlignRight);
    }
    auto* chevron = new QLabel;
    chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron_right"), color(AppColors::faint), 20,
                                     devicePixelRatioF()));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(12);
    row->addLayout(start, 1);
    row->addLayout(end, 0);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
}

QString RentTenancyRow::nameText() const
{
    return m_name->text();
}

QString RentTenancyRow::placeText() const
{
    return m_place->text();
}

QString RentTenancyRow::balanceText() const
{
    return m_balance->text();
}

QString RentTenancyRow::noChargesText() const
{
    return m_noCharges ? m_noCharges->text() : QString();
}

void RentTenancyRow::tap()
{
    if (m_tap) {
        const std::function<void()> action = m_tap;
        action();
    }
}

void RentTenancyRow::paintEvent(QPaintEvent*)
{
    if (!m_hovered && !m_pressed)
        return;
    QPainter painter(this);
    QColor overlay = color(AppColors::primary);
    overlay.setAlphaF(m_pressed ? 0.08 : 0.04);
    painter.fillRect(rect(), overlay);
}

void RentTenancyRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
    event->accept();
}

void RentTenancyRow::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    update();
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

void RentTenancyRow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RentTenancyRow::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void RentTenancyRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    m_pressed = false;
    update();
    QWidget::leaveEvent(event);
}
