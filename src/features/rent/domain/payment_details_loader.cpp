#include "features/rent/domain/payment_details_loader.h"

#include "features/rent/domain/no_receipt_for_payment_exception.h"
#include "production/rent_accounting/allocation_totals.h"
#include "production/repositories/late_fee_repository.h"
#include "production/repositories/other_charge_repository.h"
#include "production/repositories/payment_allocation_repository.h"
#include "production/repositories/payment_receipt_snapshot_repository.h"
#include "production/repositories/rent_charge_repository.h"
#include "production/repositories/tenancy_repository.h"
#include "production/repositories/utility_charge_repository.h"

#include <QStringList>

#include <optional>

PaymentDetailsLoader::PaymentDetailsLoader(PaymentAllocationRepository& allocations,
                                           PaymentReceiptSnapshotRepository& snapshots, TenancyRepository& tenancies,
                                           RentChargeRepository& rentCharges, UtilityChargeRepository& utilityCharges,
                                           LateFeeRepository& lateFees, OtherChargeRepository& otherCharges)
    : m_allocations(allocations)
    , m_snapshots(snapshots)
    , m_tenancies(tenancies)
    , m_rentCharges(rentCharges)
    , m_utilityCharges(utilityCharges)
    , m_lateFees(lateFees)
    , m_otherCharges(otherCharges)
{
}

QCoro::Task<PaymentDetailsData> PaymentDetailsLoader::load(Payment payment)
{
    const std::optional<PaymentReceiptSnapshot> snapshot = co_await m_snapshots.getSnapshot(payment.id);
    if (!snapshot)
        throw NoReceiptForPaymentException();
    co_return co_await load(std::move(payment), *snapshot);
}

QCoro::Task<PaymentDetailsData> PaymentDetailsLoader::load(Payment payment, PaymentReceiptSnapshot snapshot)
{
    const std::optional<Tenancy> tenancy = co_await m_tenancies.getTenancy(payment.tenancyId);
    const QList<PaymentAllocation> allocations = co_await m_allocations.getAllocationsForPayment(payment.id);

    PaymentDetailsCharges charges;
    charges.rentCharges = co_await m_rentCharges.getRentCharges(payment.workspaceId, payment.tenancyId);
    // Every bill of the unit, of any tenancy: a bill may have been booked while the unit was vacant.
    if (tenancy)
        charges.utilityCharges = co_await m_utilityCharges.getCharges(payment.workspaceId, tenancy->unitId);
    charges.lateFees = co_await m_lateFees.getCharges(payment.workspaceId, payment.tenancyId);
    charges.otherCharges = co_await m_otherCharges.getCharges(payment.workspaceId, payment.tenancyId);

    PaymentDetailsData data;
    data.payment = payment;
    data.snapshot = std::move(snapshot);
    const QList<PendingPaymentDetailsLine> pending = matchPaymentAllocations(payment, allocations, charges);
    data.lines.reserve(pending.size());
    for (const PendingPaymentDetailsLine& line : pending) {
        PaymentDetailsLine complete = line.line;
        complete.paidToDateMinorUnits = co_await paidToDate(payment.workspaceId, line);
        data.lines.append(complete);
    }
    co_return data;
}

QCoro::Task<qint64> PaymentDetailsLoader::paidToDate(QString workspaceId, PendingPaymentDetailsLine line)
{
    if (line.rentChargeId) {
        const QList<PaymentAllocation> ofCharge =
            co_await m_allocations.getAllocationsForRentCharge(*line.rentChargeId);
        co_return AllocationTotals(ofCharge, AllocationTotals::Keys::rentOnly).forRentCharge(*line.rentChargeId);
    }
    if (line.ledgerChargeId) {
        QStringList chargeIds;
        chargeIds.append(*line.ledgerChargeId);
        const QList<PaymentAllocation> ofCharge =
            co_await m_allocations.getAllocationsForCharges(workspaceId, chargeIds);
        co_return AllocationTotals(ofCharge).forLedgerCharge(*line.ledgerChargeId);
    }
    co_return 0;
}
