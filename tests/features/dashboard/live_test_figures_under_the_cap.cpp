// The dashboard and the rent overview, on the shared client of a back end that answers at most
// 1,000 rows a request (the hosted default), show the same figures as the same rows read from a
// service without a cap: a workspace of 60 tenancies with 1,500 rent charges (two pages under the
// cap) and their allocations, whose rent charge ids are too many for one request.
#include "app/ulmora_app.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/rent/presentation/rent_screen.h"
#include "platform/clock/clock.h"
#include "platform/supabase/supabase_client.h"
#include "production/rent_accounting/rent_accounting_calculator.h"
#include "production/rent_accounting/rent_accounting_loader.h"
#include "production/supabase/repositories/supabase_payment_allocation_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_property_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_tenancy_repository.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"
#include "production/supabase/repositories/supabase_unit_repository.h"
#include "support/await_task.h"
#include "support/capped_service.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"
#include "support/local_backend.h"

#include <QTest>

#include <memory>

namespace {

constexpr int kTimeout = 60000;
constexpr int kTenancies = 60;

// 60 tenants in 60 units of 6 properties, each with an active tenancy of 25 monthly charges up to
// this month: all paid but the last three months, of which every second tenancy paid part, every
// third none, and the rest all; two allocations to each part-paid charge.
const char* kSeed = R"(
insert into public.properties (id, workspace_id, name, location)
select md5(:'ws' || 'p' || p)::uuid, :'ws', 'Block ' || p, 'Street ' || p from generate_series(1, 6) p;
insert into public.units (id, workspace_id, property_id, label, monthly_rent_minor_units)
select md5(:'ws' || 'u' || n)::uuid, :'ws', md5(:'ws' || 'p' || (1 + (n - 1) / 10))::uuid, 'U-' || n, 1000000 + n * 100
from generate_series(1, :tenancies) n;
insert into public.tenants (id, workspace_id, full_name, phone)
select md5(:'ws' || 't' || n)::uuid, :'ws', 'Tenant ' || n, '98' || lpad(n::text, 8, '0')
from generate_series(1, :tenancies) n;
insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units, state)
select md5(:'ws' || 'y' || n)::uuid, :'ws', md5(:'ws' || 'u' || n)::uuid, md5(:'ws' || 't' || n)::uuid,
       (date_trunc('month', current_date) - interval '24 months')::date, 1000000 + n * 100, 'active'
from generate_series(1, :tenancies) n;
create temporary table due as
select n, m, md5(:'ws' || 'c' || n || '-' || m)::uuid as charge, md5(:'ws' || 'r' || n || '-' || m)::uuid as rent,
       (date_trunc('month', current_date) - make_interval(months => 24 - m))::date + 4 as due_date,
       1000000 + n * 100 as amount,
       case when m < 22 or n % 2 = 1 and n % 3 <> 0 then 1000000 + n * 100
            when n % 3 = 0 then 0 else 400000 end as paid
from generate_series(1, :tenancies) n, generate_series(0, 24) m;
insert into public.charges (id, workspace_id, tenancy_id, charge_type, amount_minor_units)
select charge, :'ws', md5(:'ws' || 'y' || n)::uuid, 'rent', amount from due;
insert into public.rent_charges (id, workspace_id, tenancy_id, charge_id, due_date, amount_minor_units, status)
select rent, :'ws', md5(:'ws' || 'y' || n)::uuid, charge, due_date, amount,
       case when paid = amount then 'paid' when paid > 0 then 'partial' else 'pending' end from due;
insert into public.payments (id, workspace_id, tenancy_id, amount_minor_units, method, paid_at)
select md5(:'ws' || 'pay' || n || '-' || m || '-' || k)::uuid, :'ws', md5(:'ws' || 'y' || n)::uuid,
       case when paid = amount then paid else paid / 2 end, (array['upi', 'bank', 'cash'])[1 + (n + m) % 3],
       due_date + k + time '10:30'
from due, generate_series(1, 2) k where paid > 0 and (k = 1 or paid < amount);
insert into public.payment_allocations (workspace_id, payment_id, rent_charge_id, amount_minor_units)
select :'ws', md5(:'ws' || 'pay' || n || '-' || m || '-' || k)::uuid, rent,
       case when paid = amount then paid else paid / 2 end
from due, generate_series(1, 2) k where paid > 0 and (k = 1 or paid < amount);
)";

void compareBreakdowns(const QList<TenancyRentBreakdown>& shown, const QList<TenancyRentBreakdown>& expected)
{
    QCOMPARE(shown.size(), expected.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QCOMPARE(shown[i].tenant.id, expected[i].tenant.id);
        QCOMPARE(shown[i].worstStatus, expected[i].worstStatus);
        QCOMPARE(shown[i].balanceMinorUnits, expected[i].balanceMinorUnits);
        QCOMPARE(shown[i].dueThisMonthMinorUnits, expected[i].dueThisMonthMinorUnits);
        QCOMPARE(shown[i].collectedThisMonthMinorUnits, expected[i].collectedThisMonthMinorUnits);
        QCOMPARE(shown[i].outstandingThisMonthMinorUnits, expected[i].outstandingThisMonthMinorUnits);
        QCOMPARE(shown[i].pendingOutstandingMinorUnits, expected[i].pendingOutstandingMinorUnits);
        QCOMPARE(shown[i].overdueOutstandingMinorUnits, expected[i].overdueOutstandingMinorUnits);
    }
}

} // namespace

class LiveTestFiguresUnderTheCap : public QObject {
    Q_OBJECT
private:
    LiveSignIn::Owner m_owner;
    std::unique_ptr<CappedService> m_uncapped;
    std::unique_ptr<SupabaseClient> m_client; // the same user on the service without a cap

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(LocalBackend::value(QStringLiteral("MAX_ROWS")), QStringLiteral("1000"));
        m_owner = LiveSignIn::sharedOwner(QStringLiteral("figures-cap"));
        LiveClient::runSql(QString::fromLatin1(kSeed), {{QStringLiteral("ws"), m_owner.workspaceId},
                                                        {QStringLiteral("tenancies"), QString::number(kTenancies)}});
        m_uncapped = std::make_unique<CappedService>(0);
        m_client = LiveSignIn::clientOf(m_owner.email, m_uncapped->url());
    }

    void dashboard()
    {
        UlmoraApp window;
        auto* page = new DashboardScreen;
        window.setHome(page);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(page->status(), DashboardScreen::LoadStatus::loaded, kTimeout);

        SupabasePropertyRepository properties(*m_client);
        SupabaseUnitRepository units(*m_client);
        SupabaseTenantRepository tenants(*m_client);
        SupabaseTenancyRepository tenancies(*m_client);
        SupabaseRentChargeRepository rentCharges(*m_client);
        SupabasePaymentAllocationRepository allocations(*m_client);
        SupabasePaymentRepository payments(*m_client);
        RentAccountingLoader loader(properties, units, tenants, tenancies, rentCharges, allocations, payments);
        const DashboardData expected = awaitTask(loader.loadDashboardData(m_owner.workspaceId));
        const DashboardData& shown = page->data();
        QCOMPARE(shown.summary.totalUnits, kTenancies);
        QVERIFY(expected.summary.overdueOutstanding > 0);
        QVERIFY(expected.summary.pendingOutstanding > 0);
        QCOMPARE(shown.summary.dueThisMonth, expected.summary.dueThisMonth);
        QCOMPARE(shown.summary.collectedThisMonth, expected.summary.collectedThisMonth);
        QCOMPARE(shown.summary.pendingOutstanding, expected.summary.pendingOutstanding);
        QCOMPARE(shown.summary.overdueOutstanding, expected.summary.overdueOutstanding);
        QCOMPARE(shown.summary.pendingTenancyCount, expected.summary.pendingTenancyCount);
        QCOMPARE(shown.summary.overdueTenancyCount, expected.summary.overdueTenancyCount);
        QCOMPARE(shown.attention.size(), expected.attention.size());
        for (qsizetype i = 0; i < shown.attention.size(); ++i) {
            QCOMPARE(shown.attention[i].tenantName, expected.attention[i].tenantName);
            QCOMPARE(shown.attention[i].amountRupees, expected.attention[i].amountRupees);
            QCOMPARE(shown.attention[i].label, expected.attention[i].label);
        }
        QCOMPARE(shown.recentPayments.size(), expected.recentPayments.size());
        for (qsizetype i = 0; i < shown.recentPayments.size(); ++i) {
            QCOMPARE(shown.recentPayments[i].tenantName, expected.recentPayments[i].tenantName);
            QCOMPARE(shown.recentPayments[i].amountRupees, expected.recentPayments[i].amountRupees);
        }
    }

    void rentOverview()
    {
        UlmoraApp window;
        auto* page = new RentScreen;
        window.setHome(page);
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(page->loadStatus(), RentScreen::LoadStatus::loaded, kTimeout);

        // Read after the page's load, which may have generated charges.
        SupabaseTenantRepository tenants(*m_client);
        SupabaseRentChargeRepository rentCharges(*m_client);
        SupabasePaymentAllocationRepository allocations(*m_client);
        const QList<Tenant> tenantRows = awaitTask(tenants.getTenants(m_owner.workspaceId));
        const QList<RentCharge> charges = awaitTask(rentCharges.getRentCharges(m_owner.workspaceId));
        QVERIFY(charges.size() >= kTenancies * 25);
        QStringList chargeIds;
        for (const RentCharge& charge : charges)
            chargeIds << charge.id;
        const QList<PaymentAllocation> allocated =
            awaitTask(allocations.getAllocationsForRentCharges(m_owner.workspaceId, chargeIds));
        const QList<TenancyRentBreakdown> expected =
            RentAccountingCalculator::computeTenancyBreakdowns(allocated, Clock::now(), charges, tenantRows);
        QCOMPARE(expected.size(), kTenancies);
        compareBreakdowns(page->breakdowns(), expected);
    }
};

QTEST_MAIN(LiveTestFiguresUnderTheCap)
#include "live_test_figures_under_the_cap.moc"
