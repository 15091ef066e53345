#pragma once

#include "production/repositories/payment_receipt_snapshot_repository.h"

class BackendError;
class SupabaseClient;

// PaymentReceiptSnapshotRepository over the back end: list reads of payment_receipt_snapshots, by
// one payment or by many.
class SupabasePaymentReceiptSnapshotRepository : public PaymentReceiptSnapshotRepository {
public:
    explicit SupabasePaymentReceiptSnapshotRepository(SupabaseClient& client);

    QCoro::Task<std::optional<PaymentReceiptSnapshot>> getSnapshot(QString paymentId) override;
    QCoro::Task<QHash<QString, PaymentReceiptSnapshot>> getSnapshots(QString workspaceId,
                                                                     QStringList paymentIds) override;

    // The sentence of a PaymentReceiptSnapshotFailure for a back-end error.
    static QString messageFor(const BackendError& error);

private:
    SupabaseClient& m_client;
};
