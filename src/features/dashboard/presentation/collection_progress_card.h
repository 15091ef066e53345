#pragma once

#include "core/widgets/app_card.h"
#include "features/dashboard/domain/dashboard_data.h"

class LinearProgress;

// "Rent Collection": a bar filled to the share of this month's rent collected and the four
// figures Expected, Collected, Pending and Collection (the percentage).
class CollectionProgressCard : public AppCard {
    Q_OBJECT
public:
    explicit CollectionProgressCard(const DashboardSummary& summary, QWidget* parent = nullptr);

    LinearProgress* progress() const { return m_progress; }
    // The value shown beside the label ("Expected", "Collected", "Pending", "Collection").
    QString figure(const QString& label) const;

private:
    LinearProgress* m_progress;
};
