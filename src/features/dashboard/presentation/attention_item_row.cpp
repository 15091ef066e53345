#include "features/dashboard/presentation/attention_item_row.h"

#include "app/theme/app_colors.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/label_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AttentionItemRow::AttentionItemRow(const AttentionItem& item, std::function<void()> onTap, QWidget* parent)
    : PressableRow(parent)
    , m_item(item)
    , m_amount(new QLabel(formatWholeRupees(item.amountRupees)))
    , m_badge(new AppStatusBadge(item.urgency == AttentionUrgency::overdue ? AppStatus::overdue : AppStatus::partial,
                                 item.label.toUpper()))
{
    setObjectName(QStringLiteral("attentionItemRow"));
    setTapAction(std::move(onTap));

    auto* name = new ElidedLabel(item.tenantName);
    name->setObjectName(QStringLiteral("attentionTenant"));
    setFontStyle(name, QFont::DemiBold);
    setTextColor(name, color(AppColors::ink));
    auto* subtitle = new ElidedLabel(item.subtitle);
    subtitle->setObjectName(QStringLiteral("attentionSubtitle"));
    setTextColor(subtitle, color(AppColors::muted));
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(name);
    text->addWidget(subtitle);

    m_amount->setObjectName(QStringLiteral("attentionAmount"));
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFontStyle(m_amount, QFont::Bold);
    setTextColor(m_amount, color(item.urgency == AttentionUrgency::overdue ? AppColors::error : AppColors::warning));
    m_badge->setObjectName(QStringLiteral("attentionBadge"));
    auto* figures = new QVBoxLayout;
    figures->setSpacing(4);
    figures->addWidget(m_amount, 0, Qt::AlignRight);
    figures->addWidget(m_badge, 0, Qt::AlignRight);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 10, 8, 10);
    row->setSpacing(12);
    row->addLayout(text, 1);
    row->addLayout(figures);
}
