// Report rows read from the local back end: payments split into allocated and unallocated rows, the
// integrity stop, names of archived records, deposits with and without transactions, utility bills
// and the filters.

#include "features/reports/data/report_data_failure.h"
#include "features/reports/data/report_data_source.h"
#include "production/supabase/repositories/supabase_late_fee_repository.h"
#include "production/supabase/repositories/supabase_other_charge_repository.h"
#include "production/supabase/repositories/supabase_payment_allocation_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_property_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_security_deposit_repository.h"
#include "production/supabase/repositories/supabase_tenancy_repository.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"
#include "production/supabase/repositories/supabase_unit_repository.h"
#include "production/supabase/repositories/supabase_utility_charge_repository.h"
#include "production/supabase/repositories/supabase_workspace_repository.h"

#include "features/rent/domain/payment_details_loader.h"
#include "production/supabase/repositories/supabase_payment_receipt_snapshot_repository.h"

#include "support/await_task.h"
#include "support/ledger_seed.h"
#include "support/live_client.h"
#include "support/report_repositories.h"

#include <QTest>

#include <algorithm>
#include <tuple>

namespace {

ReportDataSource sourceOver(SupabaseClient& client)
{
    return ReportDataSource(reportRepositoriesOf(client));
}

ReportFilter propertyFilter(const QString& id)
{
    ReportFilter filter;
    filter.propertyId = id;
    return filter;
}

} // namespace

class LiveTestReportDataSource : public QObject {
    Q_OBJECT
private:
    LedgerSeed::Owner m_owner;
    LedgerSeed::Tenancy m_tenancy;
    std::unique_ptr<ReportDataSource> m_source;

private Q_SLOTS:
    void initTestCase()
    {
        m_owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("report-data"));
        m_tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, QDate(2025, 1, 1), 1000000);
        m_source = std::make_unique<ReportDataSource>(sourceOver(*m_owner.client));
    }

    void paymentsSplitIntoAllocatedAndUnallocatedRows()
    {
        SupabaseRentChargeRepository rentCharges(*m_owner.client);
        SupabaseOtherChargeRepository otherCharges(*m_owner.client);
        SupabasePaymentRepository payments(*m_owner.client);
        const QString ws = m_owner.workspaceId;
        const QString tn = m_tenancy.tenancyId;
        const RentCharge jan = awaitTask(rentCharges.createRentCharge(ws, tn, 6000, QDate(2025, 1, 5)));
        const RentCharge feb = awaitTask(rentCharges.createRentCharge(ws, tn, 10000, QDate(2025, 2, 5)));
        const OtherCharge repair =
            awaitTask(otherCharges.createOtherCharge(ws, tn, QStringLiteral("Tap"), 2500, QDate(2025, 2, 6)));
        const Payment whole = awaitTask(payments.recordPaymentWithAllocations(
            ws, tn, 10000, PaymentMethod::upi, QDateTime(QDate(2025, 1, 10), QTime(9, 0)), QStringLiteral("Jan"),
            {PaymentAllocationLine{PayableChargeType::rent, jan.id, 6000},
             PaymentAllocationLine{PayableChargeType::rent, feb.id, 4000}}));
        const Payment part = awaitTask(payments.recordPaymentWithAllocations(
            ws, tn, 10000, PaymentMethod::bank, QDateTime(QDate(2025, 2, 20), QTime(23, 50)), std::nullopt,
            {PaymentAllocationLine{PayableChargeType::rent, feb.id, 6000}}));
        const Payment onOther = awaitTask(payments.recordPaymentWithAllocations(
            ws, tn, 2500, PaymentMethod::cash, QDateTime(QDate(2025, 3, 1), QTime(8, 0)), std::nullopt,
            {PaymentAllocationLine{PayableChargeType::other, repair.id, 2500}}));

        const QList<PaymentAllocationReportRow> rows = awaitTask(m_source->payments({}));
        auto rowsOf = [&](const QString& paymentId) {
            QList<PaymentAllocationReportRow> found;
            for (const PaymentAllocationReportRow& row : rows) {
                if (row.paymentId == paymentId)
                    found.append(row);
            }
            return found;
        };
        const QList<PaymentAllocationReportRow> wholeRows = rowsOf(whole.id);
        QCOMPARE(wholeRows.size(), 2);
        for (const PaymentAllocationReportRow& row : wholeRows) {
            QVERIFY(!row.unallocated);
            QCOMPARE(row.propertyName, std::optional<QString>(QStringLiteral("Lake View")));
            QCOMPARE(row.tenantName, std::optional<QString>(QStringLiteral("Asha Rao")));
        }
        const QList<PaymentAllocationReportRow> partRows = rowsOf(part.id);
        QCOMPARE(partRows.size(), 2);
        QCOMPARE(partRows[0].amountMinorUnits, 6000);
        QCOMPARE(partRows[0].chargeDueDate, std::optional<QDate>(QDate(2025, 2, 5)));
        QVERIFY(partRows[1].unallocated);
        QCOMPARE(partRows[1].amountMinorUnits, 4000);
        QCOMPARE(partRows[1].unitLabel, std::nullopt);
        // Money paid to an other charge is an allocation of that charge, dated by the charge.
        const QList<PaymentAllocationReportRow> otherRows = rowsOf(onOther.id);
        QCOMPARE(otherRows.size(), 1);
        QVERIFY(!otherRows[0].unallocated);
        QCOMPARE(otherRows[0].amountMinorUnits, 2500);
        QCOMPARE(otherRows[0].unitLabel, std::optional<QString>(QStringLiteral("A-101")));
        QCOMPARE(otherRows[0].chargeDueDate, std::optional<QDate>(QDate(2025, 2, 6)));

        // An unallocated row has no property, so a property filter leaves it out ...
        const QList<PaymentAllocationReportRow> byProperty =
            awaitTask(m_source->payments(propertyFilter(m_tenancy.propertyId)));
        QCOMPARE(byProperty.size(), 4);
        for (const PaymentAllocationReportRow& row : byProperty)
            QVERIFY(!row.unallocated);
        // ... while a date filter goes by the stored calendar day of the payment, late evening included.
        ReportFilter byDate;
        byDate.from = QDate(2025, 2, 20);
        byDate.to = QDate(2025, 2, 20);
        const QList<PaymentAllocationReportRow> onDay = awaitTask(m_source->payments(byDate));
        QCOMPARE(onDay.size(), 2);
        QCOMPARE(onDay[0].paymentId, part.id);
        QCOMPARE(onDay[1].paymentId, part.id);
    }

    // Each allocation of a payment is listed as allocated to its own charge, whatever its kind, with the
    // charge's property, unit, tenant and date; only money that paid nothing is unallocated. A property
    // filter keeps the allocations of its property and no others.
    void paymentsOverEveryKindOfCharge()
    {
        LedgerSeed::Owner owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("report-kinds"));
        const QString ws = owner.workspaceId;
        const LedgerSeed::Tenancy asha = LedgerSeed::addTenancy(ws, QDate(2025, 1, 1), 1000000);
        LedgerSeed::TenancyNames ravi;
        ravi.propertyName = QStringLiteral("Hill Top");
        ravi.unitLabel = QStringLiteral("B-2");
        ravi.tenantName = QStringLiteral("Ravi Kumar");
        const LedgerSeed::Tenancy hill = LedgerSeed::addNamedTenancy(ws, ravi, QDate(2025, 1, 1), 700000);
        SupabaseRentChargeRepository rentCharges(*owner.client);
        SupabaseOtherChargeRepository otherCharges(*owner.client);
        SupabaseUtilityChargeRepository utilityCharges(*owner.client);
        SupabaseLateFeeRepository lateFees(*owner.client);
        SupabasePaymentRepository payments(*owner.client);

        const RentCharge rent = awaitTask(rentCharges.createRentCharge(ws, asha.tenancyId, 10000, QDate(2025, 1, 5)));
        const UtilityCharge bill = awaitTask(utilityCharges.createCharge(
            ws, asha.unitId, asha.tenancyId, UtilityType::electricity, UtilityBillingMode::metered, QDate(2025, 1, 1),
            QDate(2025, 1, 31), 12000, 15000, 850, std::nullopt, 2550));
        awaitTask(lateFees.createRule(ws, asha.tenancyId, LateFeeType::flat, 500, 0, std::nullopt));
        awaitTask(lateFees.generateLateFees(ws));
        const QList<LateFeeCharge> fees = awaitTask(lateFees.getCharges(ws, asha.tenancyId));
        QCOMPARE(fees.size(), 1);
        const OtherCharge repair = awaitTask(
            otherCharges.createOtherCharge(ws, asha.tenancyId, QStringLiteral("Tap"), 2500, QDate(2025, 2, 6)));
        const RentCharge hillRent =
            awaitTask(rentCharges.createRentCharge(ws, hill.tenancyId, 7000, QDate(2025, 1, 7)));

        const Payment everything = awaitTask(payments.recordPaymentWithAllocations(
            ws, asha.tenancyId, 16000, PaymentMethod::upi, QDateTime(QDate(2025, 2, 10), QTime(9, 0)), std::nullopt,
            {PaymentAllocationLine{PayableChargeType::rent, rent.id, 10000},
             PaymentAllocationLine{PayableChargeType::utility, bill.id, 2550},
             PaymentAllocationLine{PayableChargeType::lateFee, fees[0].id, 500},
             PaymentAllocationLine{PayableChargeType::other, repair.id, 2500}}));
        const Payment hillPayment = awaitTask(payments.recordPaymentWithAllocations(
            ws, hill.tenancyId, 7000, PaymentMethod::cash, QDateTime(QDate(2025, 2, 11), QTime(9, 0)), std::nullopt,
            {PaymentAllocationLine{PayableChargeType::rent, hillRent.id, 7000}}));
        const Payment nothing = awaitTask(
            payments.recordPaymentWithAllocations(ws, hill.tenancyId, 1200, PaymentMethod::bank,
                                                  QDateTime(QDate(2025, 2, 12), QTime(9, 0)), std::nullopt, {}));

        // label, property, unit, tenant, charge date, amount
        using Expected = std::tuple<QString, QString, QString, QString, QString, qint64>;
        const auto described = [](const QList<PaymentAllocationReportRow>& rows) {
            QList<Expected> all;
            for (const PaymentAllocationReportRow& row : rows) {
                all.append({row.unallocated ? QStringLiteral("UNALLOCATED") : QStringLiteral("ALLOCATED"),
                            row.propertyName.value_or(QString()), row.unitLabel.value_or(QString()),
                            row.tenantName.value_or(QString()),
                            row.chargeDueDate ? row.chargeDueDate->toString(Qt::ISODate) : QString(),
                            row.amountMinorUnits});
            }
            std::sort(all.begin(), all.end());
            return all;
        };
        const QString lake = QStringLiteral("Lake View");
        const QString a101 = QStringLiteral("A-101");
        const QString tenant = QStringLiteral("Asha Rao");
        const QString feeDay = fees[0].createdAt.date().toString(Qt::ISODate);
        QList<Expected> ashaRows{{"ALLOCATED", lake, a101, tenant, "2025-01-05", 10000},
                                 {"ALLOCATED", lake, a101, tenant, "2025-01-31", 2550},
                                 {"ALLOCATED", lake, a101, tenant, feeDay, 500},
                                 {"ALLOCATED", lake, a101, tenant, "2025-02-06", 2500},
                                 {"UNALLOCATED", "", "", "", "", 450}};
        QList<Expected> hillRows{{"ALLOCATED", "Hill Top", "B-2", "Ravi Kumar", "2025-01-07", 7000},
                                 {"UNALLOCATED", "", "", "", "", 1200}};
        ReportDataSource source = sourceOver(*owner.client);
        QList<Expected> all = ashaRows + hillRows;
        std::sort(all.begin(), all.end());
        QCOMPARE(described(awaitTask(source.payments({}))), all);

        QList<Expected> ashaAllocated = ashaRows.mid(0, 4);
        std::sort(ashaAllocated.begin(), ashaAllocated.end());
        QCOMPARE(described(awaitTask(source.payments(propertyFilter(asha.propertyId)))), ashaAllocated);
        ReportFilter ravisUnit;
        ravisUnit.unitId = hill.unitId;
        QCOMPARE(described(awaitTask(source.payments(ravisUnit))), hillRows.mid(0, 1));

        // The payment details (and so the receipt) tell the same split of each payment.
        SupabasePaymentAllocationRepository allocations(*owner.client);
        SupabasePaymentReceiptSnapshotRepository snapshots(*owner.client);
        SupabaseTenancyRepository tenancies(*owner.client);
        PaymentDetailsLoader details(allocations, snapshots, tenancies, rentCharges, utilityCharges, lateFees,
                                     otherCharges);
        const QList<PaymentAllocationReportRow> rows = awaitTask(source.payments({}));
        for (const Payment& payment : {everything, hillPayment, nothing}) {
            const PaymentDetailsData data = awaitTask(details.load(payment));
            qint64 unallocated = 0;
            QList<qint64> reported;
            for (const PaymentAllocationReportRow& row : rows) {
                if (row.paymentId != payment.id)
                    continue;
                if (row.unallocated)
                    unallocated += row.amountMinorUnits;
                else
                    reported.append(row.amountMinorUnits);
            }
            QList<qint64> detailed;
            for (const PaymentDetailsLine& line : data.lines)
                detailed.append(line.allocatedMinorUnits);
            std::sort(reported.begin(), reported.end());
            std::sort(detailed.begin(), detailed.end());
            QCOMPARE(reported, detailed);
            QCOMPARE(unallocated, data.unallocatedMinorUnits());
        }
    }

    void overAllocatedPaymentStopsEveryPaymentsReport()
    {
        LedgerSeed::Owner owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("report-overallocated"));
        const LedgerSeed::Tenancy tenancy = LedgerSeed::addTenancy(owner.workspaceId, QDate(2025, 1, 1), 5000);
        SupabaseRentChargeRepository rentCharges(*owner.client);
        SupabasePaymentRepository payments(*owner.client);
        const RentCharge charge =
            awaitTask(rentCharges.createRentCharge(owner.workspaceId, tenancy.tenancyId, 5000, QDate(2025, 1, 5)));
        const Payment payment = awaitTask(payments.recordPaymentWithAllocations(
            owner.workspaceId, tenancy.tenancyId, 5000, PaymentMethod::cash, QDateTime(QDate(2025, 1, 6), QTime(9, 0)),
            std::nullopt, {PaymentAllocationLine{PayableChargeType::rent, charge.id, 5000}}));
        LiveClient::runSql(QStringLiteral("insert into public.payment_allocations (workspace_id, payment_id, "
                                          "rent_charge_id, amount_minor_units) values (:'ws', :'p', :'c', 1)"),
                           {{QStringLiteral("ws"), owner.workspaceId},
                            {QStringLiteral("p"), payment.id},
                            {QStringLiteral("c"), charge.id}});
        ReportDataSource source = sourceOver(*owner.client);
        // Also when the filter leaves that payment out.
        ReportFilter elsewhere;
        elsewhere.propertyId = LedgerSeed::unknownId();
        try {
            awaitTask(source.payments(elsewhere));
            QFAIL("The report did not stop.");
        } catch (const ReportDataFailure& failure) {
            QCOMPARE(failure.message(), ReportDataFailure::allocationsExceedPayment().message());
        }
    }

    void tenanciesAndChargesNameArchivedUnits()
    {
        LedgerSeed::Owner owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("report-archived"));
        const LedgerSeed::Tenancy tenancy = LedgerSeed::addTenancy(owner.workspaceId, QDate(2024, 6, 1), 700000);
        SupabaseRentChargeRepository rentCharges(*owner.client);
        const RentCharge charge =
            awaitTask(rentCharges.createRentCharge(owner.workspaceId, tenancy.tenancyId, 700000, QDate(2024, 7, 1)));
        // Ended on the last day of the charged cycle, which the end leaves as it is.
        LiveClient::runSql(QStringLiteral("update public.tenancies set state = 'ended', end_date = '2024-07-31' "
                                          "where id = :'tn';\n"
                                          "update public.units set archived_at = now() where id = :'u';\n"
                                          "update public.tenants set archived_at = now() where id = :'t';"),
                           {{QStringLiteral("tn"), tenancy.tenancyId},
                            {QStringLiteral("u"), tenancy.unitId},
                            {QStringLiteral("t"), tenancy.tenantId}});
        ReportDataSource source = sourceOver(*owner.client);
        const QList<TenancyReportRow> tenancies = awaitTask(source.tenancies({}));
        QCOMPARE(tenancies.size(), 1);
        QCOMPARE(tenancies[0].unitLabel, QStringLiteral("A-101"));
        QCOMPARE(tenancies[0].tenantName, QStringLiteral("Asha Rao"));
        QCOMPARE(tenancies[0].propertyName, QStringLiteral("Lake View"));
        QCOMPARE(tenancies[0].endDate, std::optional<QDate>(QDate(2024, 7, 31)));
        QCOMPARE(tenancies[0].state, TenancyState::ended);

        const QList<RentChargeReportRow> charges = awaitTask(source.rentCharges(propertyFilter(tenancy.propertyId)));
        QCOMPARE(charges.size(), 1);
        QCOMPARE(charges[0].unitLabel, QStringLiteral("A-101"));
        // Stored as pending, its due date long past.
        QCOMPARE(charges[0].storedStatus, RentChargeStatus::pending);
        QCOMPARE(charges[0].currentStatus, RentChargeStatus::overdue);
        QCOMPARE(charges[0].amountMinorUnits, charge.amountMinorUnits);

        ReportFilter otherTenant;
        otherTenant.tenantId = LedgerSeed::unknownId();
        QVERIFY(awaitTask(source.rentCharges(otherTenant)).isEmpty());
    }

    // The rows of the long lists are told as they arrive, every thousand or so, counted across one
    // list after another: the payments report reads the payments, then the rent charges.
    void rowsReadAreToldAsTheyArrive()
    {
        LedgerSeed::Owner owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("report-rows-read"));
        const LedgerSeed::Tenancy tenancy = LedgerSeed::addTenancy(owner.workspaceId, QDate(2000, 1, 1), 500000);
        LiveClient::runSql(
            QStringLiteral("insert into public.rent_charges (id, workspace_id, tenancy_id, due_date, "
                           "amount_minor_units, status) "
                           "select gen_random_uuid(), :'ws', :'tn', date '2000-01-01' + n, 500000, "
                           "'pending' from generate_series(1, 2500) n;\n"
                           "insert into public.payments (workspace_id, tenancy_id, amount_minor_units, "
                           "method, paid_at) "
                           "select :'ws', :'tn', 100, 'cash', timestamp '2000-01-01' + n * interval '1 hour' "
                           "from generate_series(1, 1200) n;"),
            {{QStringLiteral("ws"), owner.workspaceId}, {QStringLiteral("tn"), tenancy.tenancyId}});
        ReportDataSource source = sourceOver(*owner.client);
        QList<qsizetype> told;
        source.setRowsRead([&told](qsizetype rows) { told.append(rows); });
        QCOMPARE(awaitTask(source.rentCharges({})).size(), 2500);
        QCOMPARE(told, (QList<qsizetype>{1000, 2000}));

        told.clear();
        ReportDataSource payments = sourceOver(*owner.client);
        payments.setRowsRead([&told](qsizetype rows) { told.append(rows); });
        QCOMPARE(awaitTask(payments.payments({})).size(), 1200);
        QCOMPARE(told, (QList<qsizetype>{1000, 2000, 3000}));
    }

    void depositsWithAndWithoutTransactions()
    {
        LedgerSeed::Owner owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("report-deposits"));
        const LedgerSeed::Tenancy plain = LedgerSeed::addTenancy(owner.workspaceId, QDate(2025, 1, 1), 500000);
        const LedgerSeed::Tenancy moved = LedgerSeed::addTenancy(owner.workspaceId, QDate(2025, 1, 1), 500000);
        LedgerSeed::addTenancy(owner.workspaceId, QDate(2025, 1, 1), 500000); // no deposit at all
        SupabaseSecurityDepositRepository deposits(*owner.client);
        awaitTask(deposits.createDeposit(owner.workspaceId, plain.unitId, plain.tenancyId, 1000000));
        const SecurityDeposit held =
            awaitTask(deposits.createDeposit(owner.workspaceId, moved.unitId, moved.tenancyId, 2000000));
        awaitTask(deposits.addTransaction(owner.workspaceId, held.id, SecurityDepositTransactionType::received, 2000000,
                                          QDate(2025, 1, 2), std::nullopt));
        awaitTask(deposits.addTransaction(owner.workspaceId, held.id, SecurityDepositTransactionType::deduction, 30000,
                                          QDate(2025, 2, 2), QStringLiteral("Paint")));
        ReportDataSource source = sourceOver(*owner.client);

        const QList<SecurityDepositReportRow> rows = awaitTask(source.securityDeposits({}));
        QCOMPARE(rows.size(), 3);
        int withoutTransactions = 0;
        for (const SecurityDepositReportRow& row : rows) {
            if (!row.hasTransaction) {
                ++withoutTransactions;
                QCOMPARE(row.agreedAmountMinorUnits, 1000000);
                QCOMPARE(row.transactionAmountMinorUnits, std::nullopt);
            } else {
                QCOMPARE(row.agreedAmountMinorUnits, 2000000);
            }
        }
        QCOMPARE(withoutTransactions, 1);

        const QList<SecurityDepositReportRow> one =
            awaitTask(source.securityDeposits(propertyFilter(moved.propertyId)));
        QCOMPARE(one.size(), 2);
        QCOMPARE(one[0].transactionType, std::optional(SecurityDepositTransactionType::deduction));
        QCOMPARE(one[0].reason, std::optional<QString>(QStringLiteral("Paint")));
        QCOMPARE(one[1].transactionType, std::optional(SecurityDepositTransactionType::received));
    }

    void utilityBillsByUnitAndPeriod()
    {
        SupabaseUtilityChargeRepository charges(*m_owner.client);
        const QString vacant = LedgerSeed::addVacantUnit(m_owner.workspaceId);
        awaitTask(charges.createCharge(m_owner.workspaceId, m_tenancy.unitId, m_tenancy.tenancyId,
                                       UtilityType::electricity, UtilityBillingMode::metered, QDate(2025, 1, 1),
                                       QDate(2025, 1, 31), 12000, 15000, 850, std::nullopt, 2550));
        awaitTask(charges.createCharge(m_owner.workspaceId, vacant, std::nullopt, UtilityType::electricity,
                                       UtilityBillingMode::fixed, QDate(2025, 2, 1), QDate(2025, 2, 28), std::nullopt,
                                       std::nullopt, std::nullopt, 50000, 50000));
        awaitTask(charges.createCharge(m_owner.workspaceId, vacant, std::nullopt, UtilityType::water,
                                       UtilityBillingMode::fixed, QDate(2025, 2, 1), QDate(2025, 2, 28), std::nullopt,
                                       std::nullopt, std::nullopt, 20000, 20000));

        const QList<UtilityChargeReportRow> electricity = awaitTask(m_source->electricity({}));
        QCOMPARE(electricity.size(), 2);
        const QList<UtilityChargeReportRow> water = awaitTask(m_source->water({}));
        QCOMPARE(water.size(), 1);
        QCOMPARE(water[0].tenantName, std::nullopt);
        QCOMPARE(water[0].fixedChargeMinorUnits, std::optional<qint64>(20000));

        ReportFilter january;
        january.from = QDate(2025, 1, 1);
        january.to = QDate(2025, 1, 31);
        const QList<UtilityChargeReportRow> metered = awaitTask(m_source->electricity(january));
        QCOMPARE(metered.size(), 1);
        QCOMPARE(metered[0].tenantName, std::optional<QString>(QStringLiteral("Asha Rao")));
        QCOMPARE(metered[0].currentReadingMilliUnits, std::optional<qint64>(15000));
        QCOMPARE(metered[0].unitLabel, QStringLiteral("A-101"));
    }

    // "Every electricity bill on record": the bills of a unit archived since, with its tenancy's or
    // without one, are in the report after those of the listed units, under the unit's own names.
    void utilityReportsHoldTheBillsOfArchivedUnits()
    {
        LedgerSeed::Owner owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("report-archived-bills"));
        const LedgerSeed::Tenancy listed = LedgerSeed::addTenancy(owner.workspaceId, QDate(2025, 1, 1), 500000);
        const LedgerSeed::Tenancy gone = LedgerSeed::addNamedTenancy(
            owner.workspaceId, {QStringLiteral("Hill Top"), QStringLiteral("B-7"), QStringLiteral("Ravi Kumar")},
            QDate(2025, 1, 1), 500000);
        const QString vacantGone = LedgerSeed::addVacantUnit(owner.workspaceId);
        SupabaseUtilityChargeRepository charges(*owner.client);
        const auto bill = [&](const QString& unitId, const std::optional<QString>& tenancyId, UtilityType type,
                              const QDate& start, qint64 total) {
            awaitTask(charges.createCharge(owner.workspaceId, unitId, tenancyId, type, UtilityBillingMode::fixed, start,
                                           start.addMonths(1).addDays(-1), std::nullopt, std::nullopt, std::nullopt,
                                           total, total));
        };
        bill(listed.unitId, listed.tenancyId, UtilityType::electricity, QDate(2025, 2, 1), 10000);
        bill(gone.unitId, gone.tenancyId, UtilityType::electricity, QDate(2025, 2, 1), 20000);
        bill(gone.unitId, gone.tenancyId, UtilityType::electricity, QDate(2025, 3, 1), 30000);
        bill(gone.unitId, gone.tenancyId, UtilityType::water, QDate(2025, 3, 1), 40000);
        bill(vacantGone, std::nullopt, UtilityType::electricity, QDate(2025, 3, 1), 50000);
        // Hill Top's tenancy ends; the unit and its property are archived, and so is the vacant unit.
        LiveClient::runSql(QStringLiteral("update public.tenancies set state = 'ended', end_date = '2025-03-31' "
                                          "where id = :'tn';\n"
                                          "update public.units set archived_at = now() where id in (:'u', :'v');\n"
                                          "update public.properties set archived_at = now() where id = :'p';"),
                           {{QStringLiteral("tn"), gone.tenancyId},
                            {QStringLiteral("u"), gone.unitId},
                            {QStringLiteral("v"), vacantGone},
                            {QStringLiteral("p"), gone.propertyId}});
        ReportDataSource source = sourceOver(*owner.client);

        const auto described = [](const QList<UtilityChargeReportRow>& rows) {
            QStringList lines;
            for (const UtilityChargeReportRow& row : rows)
                lines.append(QStringLiteral("%1 | %2 | %3 | %4 | %5")
                                 .arg(row.propertyName, row.unitLabel, row.tenantName.value_or(QStringLiteral("-")),
                                      row.periodStart.toString(Qt::ISODate))
                                 .arg(row.totalAmountMinorUnits));
            return lines;
        };
        const QStringList electricity = described(awaitTask(source.electricity({})));
        QCOMPARE(electricity.size(), 4);
        QCOMPARE(electricity.first(), QStringLiteral("Lake View | A-101 | Asha Rao | 2025-02-01 | 10000"));
        const QStringList archived = electricity.mid(1);
        QVERIFY2(archived.contains(QStringLiteral("Hill Top | B-7 | Ravi Kumar | 2025-02-01 | 20000")),
                 qPrintable(electricity.join(QStringLiteral(" / "))));
        QVERIFY(archived.contains(QStringLiteral("Hill Top | B-7 | Ravi Kumar | 2025-03-01 | 30000")));
        QVERIFY(archived.contains(QStringLiteral("Hill Side | B-2 | - | 2025-03-01 | 50000")));
        QCOMPARE(described(awaitTask(source.water({}))),
                 QStringList{QStringLiteral("Hill Top | B-7 | Ravi Kumar | 2025-03-01 | 40000")});

        // The filters reach them as they reach any unit.
        QCOMPARE(awaitTask(source.electricity(propertyFilter(gone.propertyId))).size(), 2);
        ReportFilter ofUnit;
        ofUnit.unitId = vacantGone;
        QCOMPARE(described(awaitTask(source.electricity(ofUnit))).size(), 1);
        ReportFilter march;
        march.from = QDate(2025, 3, 1);
        march.to = QDate(2025, 3, 31);
        QCOMPARE(awaitTask(source.electricity(march)).size(), 2);
    }

    void tenantsAndUnitsByProperty()
    {
        LiveClient::runSql(
            QStringLiteral("insert into public.tenants (workspace_id, full_name) values (:'ws', 'Free');"),
            {{QStringLiteral("ws"), m_owner.workspaceId}});
        const QList<TenantReportRow> all = awaitTask(m_source->tenants({}));
        const QList<TenantReportRow> housed = awaitTask(m_source->tenants(propertyFilter(m_tenancy.propertyId)));
        QCOMPARE(all.size(), 2);
        QCOMPARE(housed.size(), 1);
        QCOMPARE(housed[0].fullName, QStringLiteral("Asha Rao"));
        QCOMPARE(housed[0].currentAgreedRentMinorUnits, std::optional<qint64>(1000000));
        QCOMPARE(housed[0].currentUnitLabel, std::optional<QString>(QStringLiteral("A-101")));

        const QList<UnitReportRow> units = awaitTask(m_source->units(propertyFilter(m_tenancy.propertyId)));
        QCOMPARE(units.size(), 1);
        QVERIFY(units[0].occupied);
        QCOMPARE(units[0].tenantFullName, std::optional<QString>(QStringLiteral("Asha Rao")));
        QCOMPARE(awaitTask(m_source->properties(propertyFilter(m_tenancy.propertyId))).size(), 1);
    }
};

QTEST_GUILESS_MAIN(LiveTestReportDataSource)
#include "live_test_report_data_source.moc"
