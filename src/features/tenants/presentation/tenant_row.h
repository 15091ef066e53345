#pragma once

#include "core/widgets/pressable_row.h"
#include "production/entities/tenant.h"

#include <functional>

class AppStatusBadge;
class ElidedLabel;
class PopupMenuButton;

// One tenant of the tenants list: the name in bold over where the tenant lives (or the phone),
// an "occupied" badge while a tenancy is active, and a menu with Edit and Archive. A press on the
// row runs its tap action.
class TenantRow : public PressableRow {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> tap;
        std::function<void()> edit;
        std::function<void()> archive;
    };

    TenantRow(const Tenant& tenant, Actions actions, QWidget* parent = nullptr);

    const Tenant& tenant() const { return m_tenant; }

    // "Property • Unit" for a tenant with an active tenancy, else the phone, else "No active tenancy".
    static QString subtitle(const Tenant& tenant);

    ElidedLabel* subtitleLabel() const { return m_subtitle; }
    AppStatusBadge* badge() const { return m_badge; }
    PopupMenuButton* menuButton() const { return m_menu; }

private:
    Tenant m_tenant;
    ElidedLabel* m_subtitle;
    AppStatusBadge* m_badge = nullptr;
    PopupMenuButton* m_menu;
};
