#pragma once

#include "features/dashboard/domain/dashboard_data.h"
#include "features/dashboard/presentation/dashboard_list_card.h"

// "Recent Payments": one row per payment in the given order, or "No payments recorded yet.".
class RecentPaymentsSection : public DashboardListCard {
    Q_OBJECT
public:
    explicit RecentPaymentsSection(const QList<RecentPayment>& payments, QWidget* parent = nullptr);
};
