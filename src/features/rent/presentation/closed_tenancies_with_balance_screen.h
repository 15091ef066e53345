#pragma once

#include "core/widgets/page_load_tracker.h"
#include "features/rent/domain/outstanding_charge_item.h"
#include "features/rent/presentation/record_payment_dialog.h"
#include "platform/ui/page.h"
#include "production/entities/tenancy.h"
#include "production/repositories/late_fee_repository.h"
#include "production/repositories/other_charge_repository.h"
#include "production/repositories/payment_allocation_repository.h"
#include "production/repositories/payment_repository.h"
#include "production/repositories/rent_charge_repository.h"
#include "production/repositories/tenancy_repository.h"
#include "production/repositories/tenant_repository.h"
#include "production/repositories/unit_repository.h"
#include "production/repositories/utility_charge_repository.h"
#include "production/supabase/lazy_repository.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

class LoadStateView;

// One ended tenancy on which the tenant still owes money.
struct ClosedTenancyBalance {
    Tenancy tenancy;
    QString tenantName;   // "Unknown tenant" when the tenant is not among the workspace's tenants
    QString propertyName; // "" when the unit is not among the workspace's units
    QString unitLabel;    // "" when the unit is not found
    qint64 totalOutstandingMinorUnits = 0;
    QList<OutstandingChargeItem> items; // rent, utility, late-fee and other items, each kind as read
};

// "Closed Tenancies with Balance": every ended tenancy of the workspace whose tenant still owes
// money, with the total owed; a tenancy opens the record payment dialog over its open charges.
class ClosedTenanciesWithBalanceScreen : public Page {
    Q_OBJECT
public:
    using LoadStatus = PageLoadStatus;

    explicit ClosedTenanciesWithBalanceScreen(QString workspaceId, QWidget* parent = nullptr);

    LoadStatus status() const { return m_load.status(); }
    // The load's error, while the page shows one.
    std::optional<QString> errorText() const { return m_load.shownError(); }
    const QList<ClosedTenancyBalance>& entries() const { return m_entries; }

    static constexpr const char* kSignInMessage = "Sign in to see this.";
    static constexpr const char* kLoadFailedMessage =
        "Something went wrong loading closed tenancies. Please try again.";
    static constexpr const char* kEmptyMessage = "No ended tenancies have any outstanding balance.";

private:
    ScopedTask<> load();
    ScopedTask<> recordPayment(ClosedTenancyBalance entry);
    void render();
    QWidget* buildList();

    const QString m_workspaceId;
    PageLoadTracker m_load;
    QList<ClosedTenancyBalance> m_entries;

    LazyRepository<TenancyRepository> m_tenancies;
    LazyRepository<TenantRepository> m_tenants;
    LazyRepository<UnitRepository> m_units;
    LazyRepository<RentChargeRepository> m_rentCharges;
    LazyRepository<PaymentRepository> m_payments;
    LazyRepository<PaymentAllocationRepository> m_allocations;
    LazyRepository<UtilityChargeRepository> m_utilityCharges;
    LazyRepository<LateFeeRepository> m_lateFees;
    LazyRepository<OtherChargeRepository> m_otherCharges;

    LoadStateView* m_body = nullptr;
};
