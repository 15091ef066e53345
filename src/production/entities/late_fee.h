#pragma once

#include "production/entities/enumerations.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

// The late-fee rule of a tenancy (at most one).
struct LateFeeRule {
    QString id;
    LateFeeType feeType = LateFeeType::flat;
    qint64 feeValue = 0; // paise for flat; hundredths of a percent otherwise
    int gracePeriodDays = 0;
    std::optional<qint64> capMinorUnits; // absent: no cap
};

// Present on a late fee that was waived, reversed or corrected: the fee is no longer owed.
struct LateFeeAdjustment {};

struct LateFeeCharge {
    QString id;
    QString chargeId;
    QString sourceRentChargeId; // the rent charge the fee was charged on
    qint64 amountMinorUnits = 0;
    LateFeeChargeStatus status = LateFeeChargeStatus::unpaid;
    QDateTime createdAt;
    std::optional<LateFeeAdjustment> adjustment;
};
// Qt values and optionals of them: a long list of these grows by moving its memory.
Q_DECLARE_TYPEINFO(LateFeeCharge, Q_RELOCATABLE_TYPE);
