#pragma once

#include "core/models/payment_method.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

// A payment of a tenancy. `paidAt` is wall-clock time: it keeps the calendar fields it was
// recorded with.
struct Payment {
    QString id;
    QString workspaceId;
    QString tenancyId;
    qint64 amountMinorUnits = 0;
    PaymentMethod method = PaymentMethod::upi;
    QDateTime paidAt;
    std::optional<QString> referenceNote;
};
// Qt values and optionals of them: a long list of these grows by moving its memory.
Q_DECLARE_TYPEINFO(Payment, Q_RELOCATABLE_TYPE);

// The part of a payment applied to one charge: rent by the rent charge's own id, every
// other kind by its ledger charge id.
struct PaymentAllocation {
    QString paymentId;
    std::optional<QString> rentChargeId;
    std::optional<QString> chargeId;
    qint64 amountMinorUnits = 0;
};
// Qt values and optionals of them: a long list of these grows by moving its memory.
Q_DECLARE_TYPEINFO(PaymentAllocation, Q_RELOCATABLE_TYPE);

// The back end's receipt record of a payment, with the names as they were when it was paid.
struct PaymentReceiptSnapshot {
    QString receiptNumber;
    QString tenantName;
    QString propertyName;
    QString unitLabel;
};
