#pragma once

#include "core/widgets/page_load_tracker.h"
#include "features/rent/domain/tenant_credit_totals.h"
#include "platform/ui/page.h"
#include "production/repositories/tenant_credit_repository.h"
#include "production/supabase/lazy_repository.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

class LoadStateView;

// "Tenant Credit": one tenancy's credit with what was issued, refunded and remains, and its
// history; while the credit is active a refund can be recorded. Returns nothing.
class TenantCreditDetailScreen : public Page {
    Q_OBJECT
public:
    using LoadStatus = PageLoadStatus;

    TenantCreditDetailScreen(QString workspaceId, QString tenancyId, QString tenantName, QString propertyName,
                             QString unitLabel, QWidget* parent = nullptr);

    LoadStatus status() const { return m_load.status(); }
    // The load's error, while the page shows one.
    std::optional<QString> errorText() const { return m_load.shownError(); }
    const std::optional<TenantCredit>& credit() const { return m_credit; }
    const QList<TenantCreditTransaction>& transactions() const { return m_transactions; }
    TenantCreditTotals totals() const { return tenantCreditTotals(m_transactions); }

    static constexpr const char* kSignInMessage = "Sign in to see this.";
    static constexpr const char* kNotFoundMessage = "This tenant credit could not be found.";
    static constexpr const char* kLoadFailedMessage =
        "Something went wrong loading this tenant credit. Please try again.";

private:
    ScopedTask<> load();
    ScopedTask<> refund();
    void render();
    QWidget* buildContent();

    const QString m_workspaceId;
    const QString m_tenancyId;
    const QString m_tenantName;
    const QString m_propertyName;
    const QString m_unitLabel;

    PageLoadTracker m_load;
    std::optional<TenantCredit> m_credit;
    QList<TenantCreditTransaction> m_transactions;

    LazyRepository<TenantCreditRepository> m_credits;
    LoadStateView* m_body = nullptr;
};
