#pragma once

#include "features/rent/domain/payment_details.h"
#include "production/entities/payment.h"

#include <QCoro/QCoroTask>

class LateFeeRepository;
class OtherChargeRepository;
class PaymentAllocationRepository;
class PaymentReceiptSnapshotRepository;
class RentChargeRepository;
class TenancyRepository;
class UtilityChargeRepository;

// Builds the details of one payment: its receipt record and one line per charge it paid, each
// with what every payment has paid on that charge so far. Requests run one after another; the
// repositories must outlive the loader. A payment without a receipt record fails with
// NoReceiptForPaymentException; a repository's failure passes out unchanged.
class PaymentDetailsLoader {
public:
    PaymentDetailsLoader(PaymentAllocationRepository& allocations, PaymentReceiptSnapshotRepository& snapshots,
                         TenancyRepository& tenancies, RentChargeRepository& rentCharges,
                         UtilityChargeRepository& utilityCharges, LateFeeRepository& lateFees,
                         OtherChargeRepository& otherCharges);

    QCoro::Task<PaymentDetailsData> load(Payment payment);
    // The details of a payment whose receipt record was read already (with the receipts of other
    // payments, in one read).
    QCoro::Task<PaymentDetailsData> load(Payment payment, PaymentReceiptSnapshot snapshot);

private:
    QCoro::Task<qint64> paidToDate(QString workspaceId, PendingPaymentDetailsLine line);

    PaymentAllocationRepository& m_allocations;
    PaymentReceiptSnapshotRepository& m_snapshots;
    TenancyRepository& m_tenancies;
    RentChargeRepository& m_rentCharges;
    UtilityChargeRepository& m_utilityCharges;
    LateFeeRepository& m_lateFees;
    OtherChargeRepository& m_otherCharges;
};
