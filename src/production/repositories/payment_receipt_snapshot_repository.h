#pragma once

#include "production/entities/payment.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

// The back end's frozen receipt record of a payment. A payment without one has no receipt (the
// payments the back end makes for a deposit applied or a credit adjustment): that is an answer, not a
// failure. Failures are PaymentReceiptSnapshotFailure.
class PaymentReceiptSnapshotRepository {
public:
    virtual ~PaymentReceiptSnapshotRepository() = default;

    // Nothing when the payment has no receipt.
    virtual QCoro::Task<std::optional<PaymentReceiptSnapshot>> getSnapshot(QString paymentId) = 0;
    // The receipts of the workspace's payments, each under its payment's id, in one read however
    // many payments there are; a payment without a receipt has no entry. No request for no payments.
    virtual QCoro::Task<QHash<QString, PaymentReceiptSnapshot>> getSnapshots(QString workspaceId,
                                                                             QStringList paymentIds) = 0;
};
