#include "features/tenants/presentation/tenant_row.h"

#include "app/theme/app_colors.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/label_style.h"
#include "platform/ui/popup_menu_button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QString TenantRow::subtitle(const Tenant& tenant)
{
    if (tenant.activeTenancyId) {
        return tenant.propertyName.value_or(QString()) + QStringLiteral(" • ") + tenant.unitLabel.value_or(QString());
    }
    if (tenant.phone && !tenant.phone->isEmpty()) {
        return *tenant.phone;
    }
    return QStringLiteral("No active tenancy");
}

TenantRow::TenantRow(const Tenant& tenant, Actions actions, QWidget* parent)
    : PressableRow(parent)
    , m_tenant(tenant)
    , m_subtitle(new ElidedLabel(subtitle(tenant)))
    , m_menu(new PopupMenuButton)
{
    setObjectName(QStringLiteral("tenantRow"));
    setTapAction(std::move(actions.tap));

    auto* name = new ElidedLabel(tenant.fullName);
    name->setObjectName(QStringLiteral("tenantName"));
    setFontStyle(name, QFont::Bold);
    setTextColor(name, color(AppColors::ink));
    m_subtitle->setObjectName(QStringLiteral("tenantSubtitle"));
    setTextColor(m_subtitle, color(AppColors::muted));
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(name);
    text->addWidget(m_subtitle);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(12);
    row->addLayout(text, 1);
    if (tenant.activeTenancyId) {
        m_badge = new AppStatusBadge(AppStatus::occupied);
        m_badge->setObjectName(QStringLiteral("tenantBadge"));
        row->addWidget(m_badge, 0, Qt::AlignVCenter);
    }
    m_menu->setObjectName(QStringLiteral("tenantMenu"));
    m_menu->addItem(QStringLiteral("Edit"), std::move(actions.edit), QStringLiteral("tenantEdit"));
    m_menu->addItem(QStringLiteral("Archive"), std::move(actions.archive), QStringLiteral("tenantArchive"));
    row->addWidget(m_menu, 0, Qt::AlignVCenter);
}
