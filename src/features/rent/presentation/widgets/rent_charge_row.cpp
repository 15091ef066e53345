#include "features/rent/presentation/widgets/rent_charge_row.h"

#include "core/utils/date_period.h"
#include "core/utils/money_format.h"
#include "core/utils/short_date.h"
#include "core/widgets/elided_label.h"
#include "features/rent/presentation/widgets/ledger_row_parts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

RentChargeRow::RentChargeRow(const RentCharge& charge, qint64 outstandingMinorUnits, const QDateTime& now,
                             QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("rentChargeRow"));
    const QString outstanding = outstandingMinorUnits < 1
                                    ? QStringLiteral("Fully paid")
                                    : formatRupeesOfPaise(outstandingMinorUnits) + QStringLiteral(" outstanding");
    // A first part-period is named with its dates; a monthly charge by its due date.
    const QString when = charge.firstPartPeriodEnd ? formatDatePeriod(charge.dueDate, *charge.firstPartPeriodEnd,
                                                                      &formatShortDate, QStringLiteral(" – ")) +
                                                         QStringLiteral(" (first part-period)")
                                                   : formatShortDate(charge.dueDate);
    m_dueDate = ledgerPrimaryText(when, QStringLiteral("rentChargeDueDate"));
    m_dueDate->setWordWrap(true); // a part-period's dates may not fit beside the amount on a narrow page
    m_outstanding = ledgerSecondaryText(outstanding, QStringLiteral("rentChargeOutstanding"));
    m_amount = ledgerPrimaryText(formatRupeesOfPaise(charge.amountMinorUnits), QStringLiteral("rentChargeAmount"));
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_badge = new AppStatusBadge(appStatusForRentCharge(charge.effectiveStatusAt(now)));
    m_badge->setObjectName(QStringLiteral("rentChargeStatus"));

    auto* start = new QVBoxLayout;
    start->setSpacing(4);
    start->addWidget(m_dueDate);
    start->addWidget(m_outstanding);
    auto* end = new QVBoxLayout;
    end->setSpacing(4);
    end->addWidget(m_amount, 0, Qt::AlignRight);
    end->addWidget(m_badge, 0, Qt::AlignRight);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->addLayout(start, 1);
    row->addLayout(end, 0);
}

QString RentChargeRow::dueDateText() const
{
    return m_dueDate->text();
}

QString RentChargeRow::outstandingText() const
{
    return m_outstanding->text();
}

QString RentChargeRow::amountText() const
{
    return m_amount->text();
}
