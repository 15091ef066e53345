#pragma once

#include "production/entities/enumerations.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// One item of a payment's allocation as sent to the back end: the kind of charge, the
// charge row's own id and the amount.
struct PaymentAllocationLine {
    PayableChargeType chargeType = PayableChargeType::rent;
    QString chargeRefId;
    qint64 amountMinorUnits = 0;
};

// One item of a move-out deposit allocation: a ledger charge, or the current rent cycle.
struct DepositAllocationLine {
    std::optional<QString> chargeId;
    qint64 amountMinorUnits = 0;
    bool isCurrentCycle = false;
};
