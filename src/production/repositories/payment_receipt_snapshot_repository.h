#pragma once

#include "production/entities/payment.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The back end's frozen receipt record of a payment. Failures are PaymentReceiptSnapshotFailure.
class PaymentReceiptSnapshotRepository {
public:
    virtual ~PaymentReceiptSnapshotRepository() = default;

    // Nothing when the payment has no receipt.
    virtual QCoro::Task<std::optional<PaymentReceiptSnapshot>> getSnapshot(QString paymentId) = 0;
};
