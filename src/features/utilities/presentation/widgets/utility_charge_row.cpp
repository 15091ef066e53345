#include "features/utilities/presentation/widgets/utility_charge_row.h"

#include "core/utils/date_period.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/elided_label.h"
#include "production/meter_reading.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// "5 Mar": the day without a leading zero and the month's English abbreviation, no year.
QString shortDate(const QDate& date)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!date.isValid())
        return {};
    return QString::number(date.day()) + QLatin1Char(' ') + QLatin1String(kMonths[date.month() - 1]);
}

QString periodLabel(const UtilityCharge& charge)
{
    return formatDatePeriod(charge.periodStart, charge.periodEnd, &shortDate, QStringLiteral(" – "));
}

QString detailLabel(const UtilityCharge& charge)
{
    if (charge.billingMode == UtilityBillingMode::metered && charge.previousReadingMilliUnits &&
        charge.currentReadingMilliUnits) {
        const qint64 previous = *charge.previousReadingMilliUnits;
        const qint64 current = *charge.currentReadingMilliUnits;
        return formatMilliUnitsToReading(previous) + QStringLiteral(" → ") + formatMilliUnitsToReading(current) +
               QStringLiteral(" (") + formatMilliUnitsToReading(current - previous) + QStringLiteral(" units)");
    }
    return charge.billingMode == UtilityBillingMode::metered ? QStringLiteral("Metered")
                                                             : QStringLiteral("Fixed charge");
}

} // namespace

UtilityChargeRow::UtilityChargeRow(UtilityCharge charge, QWidget* parent)
    : QWidget(parent)
    , m_charge(std::move(charge))
    , m_period(new QLabel(periodLabel(m_charge), this))
    , m_detail(new ElidedLabel(detailLabel(m_charge), this))
    , m_total(new QLabel(formatRupeesOfPaise(m_charge.totalAmountMinorUnits), this))
{
    setObjectName(QStringLiteral("utilityChargeRow"));
    QFont bold = m_period->font();
    bold.setWeight(QFont::DemiBold);
    m_period->setFont(bold);
    m_total->setFont(bold);
    m_detail->setProperty("role", "caption");
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(m_period);
    left->addWidget(m_detail);
    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    right->addWidget(m_total, 0, Qt::AlignRight);
    if (m_charge.status) {
        switch (*m_charge.status) {
        case UtilityChargeStatus::paid:
            m_badge = new AppStatusBadge(AppStatus::paid, {}, this);
            break;
        case UtilityChargeStatus::partial:
            m_badge = new AppStatusBadge(AppStatus::partial, {}, this);
            break;
        case UtilityChargeStatus::unpaid:
            m_badge = new AppStatusBadge(AppStatus::pending, QStringLiteral("UNPAID"), this);
            break;
        }
        right->addWidget(m_badge, 0, Qt::AlignRight);
    }
    right->addStretch(1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(12);
    row->addLayout(left, 1);
    row->addLayout(right);
}

QString UtilityChargeRow::periodText() const
{
    return m_period->text();
}

QString UtilityChargeRow::detailText() const
{
    return m_detail->text();
}

QString UtilityChargeRow::totalText() const
{
    return m_total->text();
}
