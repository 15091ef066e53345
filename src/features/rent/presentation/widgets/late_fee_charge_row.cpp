#include "features/rent/presentation/widgets/late_fee_charge_row.h"

#include "app/theme/app_colors.h"
#include "core/utils/money_format.h"
#include "core/utils/short_date.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/text_button.h"
#include "features/rent/presentation/widgets/ledger_row_parts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

AppStatus badgeForFee(const LateFeeCharge& fee)
{
    if (fee.adjustment)
        return AppStatus::paid;
    switch (fee.status) {
    case LateFeeChargeStatus::unpaid:
        return AppStatus::pending;
    case LateFeeChargeStatus::partial:
        return AppStatus::partial;
    case LateFeeChargeStatus::paid:
        return AppStatus::paid;
    }
    return AppStatus::pending;
}

} // namespace

LateFeeChargeRow::LateFeeChargeRow(const LateFeeCharge& fee, std::function<void()> waive, QWidget* parent)
    : QWidget(parent)
    , m_waiveAction(std::move(waive))
{
    setObjectName(QStringLiteral("lateFeeChargeRow"));
    const QString amount =
        fee.adjustment ? QStringLiteral("Waived — no longer owed") : formatRupeesOfPaise(fee.amountMinorUnits);
    m_date = ledgerPrimaryText(formatShortDate(fee.createdAt.date()), QStringLiteral("lateFeeDate"));
    m_amount = ledgerSecondaryText(amount, QStringLiteral("lateFeeAmount"));
    m_badge = new AppStatusBadge(badgeForFee(fee));
    m_badge->setObjectName(QStringLiteral("lateFeeStatus"));

    auto* start = new QVBoxLayout;
    start->setSpacing(4);
    start->addWidget(m_date);
    start->addWidget(m_amount);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    row->addLayout(start, 1);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    if (!fee.adjustment && fee.status == LateFeeChargeStatus::unpaid) {
        m_waive = new TextButton(QStringLiteral("Waive"));
        m_waive->setObjectName(QStringLiteral("lateFeeWaive"));
        m_waive->setStyleSheet(QStringLiteral("color: %1;").arg(color(AppColors::muted).name()));
        connect(m_waive, &QPushButton::clicked, this, [this] {
            if (m_waiveAction) {
                const std::function<void()> action = m_waiveAction;
                action();
            }
        });
        row->addWidget(m_waive, 0, Qt::AlignVCenter);
    }
}

QString LateFeeChargeRow::dateText() const
{
    return m_date->text();
}

QString LateFeeChargeRow::amountText() const
{
    return m_amount->text();
}
