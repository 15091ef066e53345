// The dashboard and property-card figures of a small known portfolio, read from the local back
// end and judged at a fixed moment.

#include "platform/clock/clock.h"
#include "production/rent_accounting/rent_accounting_loader.h"
#include "production/supabase/repositories/supabase_other_charge_repository.h"
#include "production/supabase/repositories/supabase_payment_allocation_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_property_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_tenancy_repository.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"
#include "production/supabase/repositories/supabase_unit_repository.h"

#include "support/await_task.h"
#include "support/ledger_seed.h"
#include "support/live_client.h"

#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Rows of the portfolio, judged on 15 March 2025 at noon.
const QDateTime kNow(QDate(2025, 3, 15), QTime(12, 0));

} // namespace

// The first slot fills a workspace that the next two tests only read, so their expected figures
// depend on each other's seed rows. The third test changes data and uses a workspace of its own.
// Charges and payments are in paise (1,500,000 is 15,000 rupees), while the dashboard's figures
// are whole rupees.
class LiveTestRentAccountingLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A row added here shifts the totals, counts and recent payments expected below. The steps
    // build on each other: tenancies first, then their charges, then payments that name the
    // charges by id.
    void initTestCase()
    {
        m_owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("rent-accounting"));
        SupabaseClient& client = *m_owner.client;
        m_properties = std::make_unique<SupabasePropertyRepository>(client);
        m_units = std::make_unique<SupabaseUnitRepository>(client);
        m_tenants = std::make_unique<SupabaseTenantRepository>(client);
        m_tenancies = std::make_unique<SupabaseTenancyRepository>(client);
        m_rentCharges = std::make_unique<SupabaseRentChargeRepository>(client);
        m_allocations = std::make_unique<SupabasePaymentAllocationRepository>(client);
        m_payments = std::make_unique<SupabasePaymentRepository>(client);

        const QString ws = m_owner.workspaceId;
        // Asha: February unpaid (overdue), March partly paid.
        m_asha = LedgerSeed::addTenancy(ws, QDate(2025, 1, 1), 1500000);
        // Ravi: March paid, April still to come.
        m_ravi = LedgerSeed::addTenancy(ws, QDate(2025, 1, 1), 800000);
        // Both tenancies come from the same helper, so Ravi's tenant and property are renamed to
        // tell them apart; Asha's keep the names the dashboard test expects. Meera has no tenancy
        // and must not show up in any figure.
        LiveClient::runSql(QStringLiteral("update public.tenants set full_name = 'Ravi Kumar' where id = :'t';\n"
                                          "update public.properties set name = 'Green Court' where id = :'p';\n"
                                          "insert into public.tenants (workspace_id, full_name) "
                                          "values (:'ws', 'Meera Shah');\n"),
                           {{QStringLiteral("t"), m_ravi.tenantId},
                            {QStringLiteral("p"), m_ravi.propertyId},
                            {QStringLiteral("ws"), ws}});
        // The helper gives back the unit's id, so its property is looked up. This is the third
        // unit, the one counted as vacant.
        m_vacantPropertyId = LedgerSeed::sqlValue(
            QStringLiteral("select property_id from public.units where id = '%1'").arg(LedgerSeed::addVacantUnit(ws)));

        // Nothing is paid to this charge, so its id is not kept. It is the one overdue charge on
        // 15 March.
        awaitTask(m_rentCharges->createRentCharge(ws, m_asha.tenancyId, 1500000, QDate(2025, 2, 10)));
        const RentCharge ashaMarch =
            awaitTask(m_rentCharges->createRentCharge(ws, m_asha.tenancyId, 1500000, QDate(2025, 3, 5)));
        const RentCharge raviMarch =
            awaitTask(m_rentCharges->createRentCharge(ws, m_ravi.tenancyId, 800000, QDate(2025, 3, 1)));
        // Due after the judged day, so it is pending and not overdue, and it belongs to neither
        // March's expected rent nor its collected rent.
        awaitTask(m_rentCharges->createRentCharge(ws, m_ravi.tenancyId, 800000, QDate(2025, 4, 1)));

        // The odd 50 paise are there to show where rupees are cut: 1,500,000 - 1,000,050 leaves
        // 499,950 paise, or 4,999.50 rupees.
        awaitTask(m_payments->recordPaymentWithAllocations(
            ws, m_asha.tenancyId, 1000050, PaymentMethod::bank, QDateTime(QDate(2025, 3, 15), QTime(9, 30)), {},
            {PaymentAllocationLine{PayableChargeType::rent, ashaMarch.id, 1000050}}));
        // Half past eleven at night is only twelve and a half hours before the judged noon, yet on
        // the calendar it is the day before.
        awaitTask(m_payments->recordPaymentWithAllocations(
            ws, m_ravi.tenancyId, 800000, PaymentMethod::cash, QDateTime(QDate(2025, 3, 14), QTime(23, 30)), {},
            {PaymentAllocationLine{PayableChargeType::rent, raviMarch.id, 800000}}));
        // Money paid to a charge of another kind this month is no rent: every rent figure stays.
        const OtherCharge repair = awaitTask(SupabaseOtherChargeRepository(client).createOtherCharge(
            ws, m_asha.tenancyId, QStringLiteral("Plumbing repair"), 250000, QDate(2025, 3, 1)));
        // If this counted as rent, the month's collected figure would be 20,500 rupees instead of
        // 18,000. The payment still appears among the recent ones.
        awaitTask(m_payments->recordPaymentWithAllocations(
            ws, m_asha.tenancyId, 250000, PaymentMethod::upi, QDateTime(QDate(2025, 3, 2), QTime(10, 0)), {},
            {PaymentAllocationLine{PayableChargeType::other, repair.id, 250000}}));
    }

    void dashboardFiguresOfThePortfolio()
    {
        // The seed lies in March 2025, so the load has to see that month as the present one. The
        // override is held in a variable to last through the whole load.
        const ClockOverride clock = ClockOverride::frozenAt(kNow);
        const DashboardData data = awaitTask(loader().loadDashboardData(m_owner.workspaceId));

        const DashboardSummary& s = data.summary;
        QCOMPARE(s.totalUnits, 3);
        QCOMPARE(s.occupiedUnits, 2);
        QCOMPARE(s.vacantUnits, 1);
        QCOMPARE(s.dueThisMonth, 23000);       // 15,000 + 8,000
        // 1,000,050 + 800,000 is 1,800,050 paise, which becomes 18,000 rupees.
        QCOMPARE(s.collectedThisMonth, 18000); // 10,000.50 + 8,000, paise dropped after summing
        // Asha's March charge fell due on the 5th, yet being partly paid it counts here and not as
        // overdue. The sum is 499,950 + 800,000 = 1,299,950 paise, cut to 12,999 rupees.
        QCOMPARE(s.pendingOutstanding, 12999); // 4,999.50 partial + 8,000 pending in April
        QCOMPARE(s.overdueOutstanding, 15000); // February
        // Charges of both tenancies make up the pending amount, but the count is one. It is not
        // the number of tenancies behind that sum.
        QCOMPARE(s.pendingTenancyCount, 1);
        QCOMPARE(s.overdueTenancyCount, 1);

        // Ravi owes only a charge that is still to come, so he needs no attention.
        QCOMPARE(data.attention.size(), 1);
        const AttentionItem& item = data.attention.first();
        QCOMPARE(item.tenantName, QStringLiteral("Asha Rao"));
        QCOMPARE(item.subtitle, QStringLiteral("Lake View • A-101"));
        // The item takes in the partly paid March charge besides the overdue one: 1,999,950 paise,
        // cut to 19,999 rupees.
        QCOMPARE(item.amountRupees, 19999); // 15,000 + 4,999.50
        QCOMPARE(item.urgency, AttentionUrgency::overdue);
        // Counted from the February charge due on the 10th: 18 days to the end of February and 15
        // in March.
        QCOMPARE(item.label, QStringLiteral("33 days overdue"));

        // Newest first: 15 March, 14 March, 2 March. The repair payment is included although it is
        // no rent.
        QCOMPARE(data.recentPayments.size(), 3);
        QCOMPARE(data.recentPayments[0].tenantName, QStringLiteral("Asha Rao"));
        QCOMPARE(data.recentPayments[0].amountRupees, 10000);
        QCOMPARE(data.recentPayments[0].method, PaymentMethod::bank);
        QCOMPARE(data.recentPayments[0].whenLabel, QStringLiteral("Today"));
        QCOMPARE(data.recentPayments[1].tenantName, QStringLiteral("Ravi Kumar"));
        QCOMPARE(data.recentPayments[1].method, PaymentMethod::cash);
        // The label goes by calendar days, not by elapsed hours.
        QCOMPARE(data.recentPayments[1].whenLabel, QStringLiteral("Yesterday"));
        QCOMPARE(data.recentPayments[2].amountRupees, 2500);
        QCOMPARE(data.recentPayments[2].whenLabel, QStringLiteral("2 Mar 2025"));
    }

    void propertySummariesOfThisMonth()
    {
        const ClockOverride clock = ClockOverride::frozenAt(kNow);
        const QString unknown = LedgerSeed::unknownId();
        const PropertiesWithRent loaded = awaitTask(loader().loadProperties(m_owner.workspaceId));
        const PropertyRentSummaries& summaries = loaded.summaries;

        // A summary for each property, in the properties' order.
        QList<QString> propertyIds;
        for (const Property& property : loaded.properties)
            propertyIds.append(property.id);
        QCOMPARE(summaries.ids(), propertyIds);
        // Makes the comparison above mean something, since two empty lists would also be equal.
        for (const QString& id : {m_ravi.propertyId, m_asha.propertyId, m_vacantPropertyId})
            QVERIFY(propertyIds.contains(id));
        // Only the charge due in March counts: the unpaid February rent is not in the outstanding
        // amount, which would otherwise be 1,999,950, and the repair is in none of the three.
        const PropertyRentSummary asha = summaries.value(m_asha.propertyId);
        QCOMPARE(asha.expectedMinorUnits, 1500000);
        QCOMPARE(asha.collectedMinorUnits, 1000050);
        QCOMPARE(asha.outstandingMinorUnits, 499950);
        // The April charge is left out too, so nothing is outstanding although the dashboard shows
        // 8,000 rupees pending.
        const PropertyRentSummary ravi = summaries.value(m_ravi.propertyId);
        QCOMPARE(ravi.expectedMinorUnits, 800000);
        QCOMPARE(ravi.collectedMinorUnits, 800000);
        QCOMPARE(ravi.outstandingMinorUnits, 0);
        // A property without rent and an id that is not known give the same zeros, so a caller
        // cannot tell them apart from the summary.
        for (const QString& id : {m_vacantPropertyId, unknown}) {
            const PropertyRentSummary none = summaries.value(id);
            QCOMPARE(none.expectedMinorUnits, 0);
            QCOMPARE(none.collectedMinorUnits, 0);
            QCOMPARE(none.outstandingMinorUnits, 0);
        }
    }

    // A tenancy that starts between due dates: the generation bills its first part-period, due on
    // the start date, and the month holding it still gets its scheduled charge. Both are that
    // month's rent, each with its own status.
    void firstPartPeriodIsRentOfItsMonth()
    {
        // Declared before the repositories that use its client, so it is destroyed after them.
        LedgerSeed::Owner owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("rent-accounting-first-period"));
        SupabaseClient& client = *owner.client;
        SupabasePropertyRepository properties(client);
        SupabaseUnitRepository units(client);
        SupabaseTenantRepository tenants(client);
        SupabaseTenancyRepository tenancies(client);
        SupabaseRentChargeRepository rentCharges(client);
        SupabasePaymentAllocationRepository allocations(client);
        SupabasePaymentRepository payments(client);

        // The dates hang on the current day instead of March 2025, because the charges are
        // generated by the back end and not written with chosen due dates.
        const QDate today = LedgerSeed::businessToday();
        // Going back from the first of the month avoids the shortening that addMonths does for
        // days such as the 31st. In January it gives 1 December of the year before.
        const QDate lastMonth = QDate(today.year(), today.month(), 1).addMonths(-1);
        // Starts on the 3rd with rent due on the 20th, so the start falls between two due dates.
        const auto tenancy = LedgerSeed::addTenancy(owner.workspaceId, lastMonth.addDays(2), 1500000, 20);
        awaitTask(rentCharges.generateDueCharges(owner.workspaceId));
        QList<RentCharge> charges = awaitTask(rentCharges.getRentCharges(owner.workspaceId, tenancy.tenancyId));
        // Puts the part-period first whatever order the rows arrive in, as the code below picks
        // charges by position.
        std::sort(charges.begin(), charges.end(),
                  [](const RentCharge& a, const RentCharge& b) { return a.dueDate < b.dueDate; });
        // At least two, since a charge of the current month may exist as well, depending on the
        // day the test runs.
        QVERIFY(charges.size() >= 2);
        const RentCharge& part = charges[0];
        const RentCharge& scheduled = charges[1];
        QCOMPARE(part.dueDate, lastMonth.addDays(2));
        // The exact share is not fixed here; the expected sums below are worked out from the
        // amount actually billed.
        QVERIFY(part.amountMinorUnits > 0 && part.amountMinorUnits < 1500000);
        QCOMPARE(scheduled.dueDate, lastMonth.addDays(19));
        QCOMPARE(scheduled.amountMinorUnits, 1500000);
        // Pays the scheduled charge in full and leaves the part-period unpaid. The payment is
        // dated the 20th, after the day the figures are judged on, and still counts as collected
        // in that month.
        awaitTask(payments.recordPaymentWithAllocations(
            owner.workspaceId, tenancy.tenancyId, 1500000, PaymentMethod::upi,
            QDateTime(scheduled.dueDate, QTime(9, 0)), {},
            {PaymentAllocationLine{PayableChargeType::rent, scheduled.id, 1500000}}));

        // Judged on the 15th of that month: both charges are due in it, the part-period's overdue.
        const ClockOverride midMonth = ClockOverride::frozenAt(QDateTime(lastMonth.addDays(14), QTime(12, 0)));
        RentAccountingLoader judged(properties, units, tenants, tenancies, rentCharges, allocations, payments);
        const DashboardData data = awaitTask(judged.loadDashboardData(owner.workspaceId));
        // Both amounts are added in paise before the division, as the dashboard does; dividing
        // each first could lose a rupee when there are several fractions.
        QCOMPARE(data.summary.dueThisMonth, (part.amountMinorUnits + 1500000) / 100);
        QCOMPARE(data.summary.collectedThisMonth, 15000);
        QCOMPARE(data.summary.overdueOutstanding, part.amountMinorUnits / 100);
        QCOMPARE(data.summary.overdueTenancyCount, 1);
        QCOMPARE(data.attention.size(), 1);
        // From the 3rd to the 15th is 12 days.
        QCOMPARE(data.attention.first().label, QStringLiteral("12 days overdue"));
        const PropertyRentSummary property =
            awaitTask(judged.loadProperties(owner.workspaceId)).summaries.value(tenancy.propertyId);
        QCOMPARE(property.expectedMinorUnits, part.amountMinorUnits + 1500000);
        QCOMPARE(property.collectedMinorUnits, 1500000);
        QCOMPARE(property.outstandingMinorUnits, part.amountMinorUnits);
    }

    void cleanupTestCase()
    {
        // The repositories were built on the owner's client, so they go first and the client last.
        // A repository added to this class has to be reset before the client too.
        m_properties.reset();
        m_units.reset();
        m_tenants.reset();
        m_tenancies.reset();
        m_rentCharges.reset();
        m_allocations.reset();
        m_payments.reset();
        m_owner.client.reset();
    }

private:
    // Builds a new loader on each call, over the repositories that initTestCase must have created.
    // The loader is a temporary that lasts until the end of the calling statement, so its task has
    // to be awaited within that same statement.
    RentAccountingLoader loader()
    {
        return RentAccountingLoader(*m_properties, *m_units, *m_tenants, *m_tenancies, *m_rentCharges, *m_allocations,
                                    *m_payments);
    }

    LedgerSeed::Owner m_owner;
    LedgerSeed::Tenancy m_asha;
    LedgerSeed::Tenancy m_ravi;
    QString m_vacantPropertyId;
    std::unique_ptr<SupabasePropertyRepository> m_properties;
    std::unique_ptr<SupabaseUnitRepository> m_units;
    std::unique_ptr<SupabaseTenantRepository> m_tenants;
    std::unique_ptr<SupabaseTenancyRepository> m_tenancies;
    std::unique_ptr<SupabaseRentChargeRepository> m_rentCharges;
    std::unique_ptr<SupabasePaymentAllocationRepository> m_allocations;
    std::unique_ptr<SupabasePaymentRepository> m_payments;
};

QTEST_GUILESS_MAIN(LiveTestRentAccountingLoader)
#include "live_test_rent_accounting_loader.moc"
