#pragma once

#include "core/widgets/pressable_row.h"
#include "features/dashboard/domain/dashboard_data.h"

#include <functional>

class AppStatusBadge;
class QLabel;

// A tenancy that needs attention: the tenant over the place, and at the right the amount (red when
// overdue, amber when partly paid) over a badge with the item's label in upper case. Pressable.
class AttentionItemRow : public PressableRow {
    Q_OBJECT
public:
    AttentionItemRow(const AttentionItem& item, std::function<void()> onTap, QWidget* parent = nullptr);

    const AttentionItem& item() const { return m_item; }
    QLabel* amountLabel() const { return m_amount; }
    AppStatusBadge* badge() const { return m_badge; }

private:
    AttentionItem m_item;
    QLabel* m_amount;
    AppStatusBadge* m_badge;
};
