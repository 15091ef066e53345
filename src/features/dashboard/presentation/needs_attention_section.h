#pragma once

#include "features/dashboard/domain/dashboard_data.h"
#include "features/dashboard/presentation/dashboard_list_card.h"

#include <functional>

// "Needs Attention": one pressable row per item in the given order, or "All caught up".
class NeedsAttentionSection : public DashboardListCard {
    Q_OBJECT
public:
    NeedsAttentionSection(const QList<AttentionItem>& items, std::function<void(const AttentionItem&)> onItemTap,
                          QWidget* parent = nullptr);
};
