#include "features/dashboard/presentation/needs_attention_section.h"

#include "features/dashboard/presentation/attention_item_row.h"

namespace {

QList<QWidget*> attentionRows(const QList<AttentionItem>& items,
                              const std::function<void(const AttentionItem&)>& onItemTap)
{
    QList<QWidget*> rows;
    for (const AttentionItem& item : items) {
        rows.append(new AttentionItemRow(item, [onItemTap, item] {
            if (onItemTap) {
                onItemTap(item);
            }
        }));
    }
    return rows;
}

} // namespace

NeedsAttentionSection::NeedsAttentionSection(const QList<AttentionItem>& items,
                                             std::function<void(const AttentionItem&)> onItemTap, QWidget* parent)
    : DashboardListCard(QStringLiteral("Needs Attention"),
                        QStringLiteral("All caught up — nothing needs attention right now."),
                        attentionRows(items, onItemTap), parent)
{
    setObjectName(QStringLiteral("needsAttentionSection"));
}
