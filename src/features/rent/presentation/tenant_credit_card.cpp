/*
 * Lays out one tenant credit as a tappable card, with name, badge and place stacked on the left
 * and the remaining amount and a chevron on the right. All of it is built in the constructor from
 * the item passed in, and the item is not kept, so a changed credit needs a new card.
 */
#include "features/rent/presentation/tenant_credit_card.h"

#include "app/theme/app_colors.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icons.h"
#include "core/widgets/page_text.h"
#include "features/rent/domain/tenant_credit_totals.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TenantCreditCard::TenantCreditCard(const TenantCreditListItem& item, std::function<void()> onTap, QWidget* parent)
    : AppCard(parent)
{
    setObjectName(QStringLiteral("tenantCreditCard"));
    // The one switch for the card's look: any state other than active gets the refunded wording
    // and the muted amount.
    const bool active = item.credit.state == TenantCreditState::active;

    auto* name = new ElidedLabel(item.tenantName);
    name->setObjectName(QStringLiteral("creditTenantName"));
    QFont nameFont = name->font();
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    auto* badge = new AppStatusBadge(AppStatus::active, active ? QStringLiteral("Active") : QStringLiteral("Refunded"));
    badge->setObjectName(QStringLiteral("creditBadge"));
    auto* firstLine = new QHBoxLayout;
    firstLine->setSpacing(8);
    // The name takes the width left over and is shortened when that is too little, while the badge
    // keeps its own size.
    firstLine->addWidget(name, 1);
    firstLine->addWidget(badge, 0);

    auto* place = new ElidedLabel(propertyAndUnitLine(item.propertyName, item.unitLabel));
    place->setObjectName(QStringLiteral("creditPlace"));
    setTextColor(place, AppColors::muted);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addLayout(firstLine);
    text->addWidget(place);

    auto* amount = new QLabel(formatRupeesWithPaise(item.remainingMinorUnits));
    amount->setObjectName(QStringLiteral("creditRemaining"));
    QFont amountFont = amount->font();
    amountFont.setWeight(QFont::DemiBold);
    amount->setFont(amountFont);
    setTextColor(amount, active ? AppColors::primary : AppColors::muted);
    // The pixmap is rendered for the pixel ratio at construction.
    auto* chevron = new QLabel;
    chevron->setPixmap(
        Icons::pixmap(QStringLiteral("chevron_right"), color(AppColors::faint), 22, devicePixelRatioF()));

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addLayout(text, 1);
    row->addWidget(amount, 0);
    row->addWidget(chevron, 0);
    contentLayout()->addLayout(row);
    setTapAction(std::move(onTap));
}
