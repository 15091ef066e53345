#pragma once

#include "core/widgets/app_card.h"
#include "features/rent/presentation/tenant_credit_list_item.h"

#include <functional>

// One tenant credit in the list, tappable as a whole: the tenant and the credit's state, the
// property and unit, and the remaining amount (blue while active, grey once refunded).
class TenantCreditCard : public AppCard {
    Q_OBJECT
public:
    TenantCreditCard(const TenantCreditListItem& item, std::function<void()> onTap, QWidget* parent = nullptr);
};
