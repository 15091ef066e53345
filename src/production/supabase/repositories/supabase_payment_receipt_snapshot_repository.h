#pragma once

#include "production/repositories/payment_receipt_snapshot_repository.h"

class BackendError;
class SupabaseClient;

// PaymentReceiptSnapshotRepository over the back end: reads of payment_receipt_snapshots.
class SupabasePaymentReceiptSnapshotRepository : public PaymentReceiptSnapshotRepository {
public:
    explicit SupabasePaymentReceiptSnapshotRepository(SupabaseClient& client);

    QCoro::Task<std::optional<PaymentReceiptSnapshot>> getSnapshot(QString paymentId) override;

    // The sentence of a PaymentReceiptSnapshotFailure for a back-end error.
    static QString messageFor(const BackendError& error);

private:
    SupabaseClient& m_client;
};
