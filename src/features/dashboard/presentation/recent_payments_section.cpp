#include "features/dashboard/presentation/recent_payments_section.h"

#include "features/dashboard/presentation/recent_payment_row.h"

namespace {

QList<QWidget*> paymentRows(const QList<RecentPayment>& payments)
{
    QList<QWidget*> rows;
    for (const RecentPayment& payment : payments) {
        rows.append(new RecentPaymentRow(payment));
    }
    return rows;
}

} // namespace

RecentPaymentsSection::RecentPaymentsSection(const QList<RecentPayment>& payments, QWidget* parent)
    : DashboardListCard(QStringLiteral("Recent Payments"), QStringLiteral("No payments recorded yet."),
                        paymentRows(payments), parent)
{
    setObjectName(QStringLiteral("recentPaymentsSection"));
}
