#include "features/rent/presentation/widgets/rent_tenancy_row.h"

#include "app/theme/app_colors.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icons.h"
#include "features/rent/presentation/widgets/ledger_row_parts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

RentTenancyRow::RentTenancyRow(const TenancyRentBreakdown& breakdown, std::function<void()> tap, QWidget* parent)
    : PressableRow(parent)
{
    setObjectName(QStringLiteral("rentTenancyRow"));
    setTapAction(std::move(tap));

    const Tenant& tenant = breakdown.tenant;
    m_name = ledgerPrimaryText(tenant.fullName, QStringLiteral("rentRowName"));
    m_place = ledgerSecondaryText(tenant.propertyName.value_or(QString()) + QStringLiteral(" • ") +
                                      tenant.unitLabel.value_or(QString()),
                                  QStringLiteral("rentRowPlace"));
    m_balance = ledgerPrimaryText(formatRupeesOfPaise(breakdown.balanceMinorUnits), QStringLiteral("rentRowBalance"));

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
    chevron->setPixmap(
        Icons::pixmap(QStringLiteral("chevron_right"), color(AppColors::faint), 20, devicePixelRatioF()));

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
