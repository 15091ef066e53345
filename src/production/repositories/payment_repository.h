#pragma once

#include "production/entities/allocation_lines.h"
#include "production/entities/payment.h"
#include "production/repositories/rows_read.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <optional>

// Payments of a workspace's tenancies. A payment is recorded together with its allocations in one
// back-end call. Failures are PaymentFailure.
class PaymentRepository {
public:
    virtual ~PaymentRepository() = default;

    // The workspace's payments (or one tenancy's), the latest paid first.
    virtual QCoro::Task<QList<Payment>>
    getPayments(QString workspaceId, std::optional<QString> tenancyId = std::nullopt, RowsRead rowsRead = {}) = 0;
    // The first `count` of the workspace's payments in that same order, read without the rest.
    virtual QCoro::Task<QList<Payment>> getLatestPayments(QString workspaceId, int count) = 0;
    // `paidAt` travels as the wall-clock time it holds (no zone for a local time). A `paymentKey`
    // (a UUID, made once for one submission and sent with every try of it) becomes the payment's
    // id: a try whose key is already booked answers with the payment booked then, receipt and all.
    virtual QCoro::Task<Payment> recordPaymentWithAllocations(QString workspaceId, QString tenancyId,
                                                              qint64 amountMinorUnits, PaymentMethod method,
                                                              QDateTime paidAt, std::optional<QString> referenceNote,
                                                              QList<PaymentAllocationLine> allocations,
                                                              std::optional<QString> paymentKey = std::nullopt) = 0;
};
