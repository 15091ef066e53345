#pragma once

#include "production/entities/payment.h"
#include "production/entities/rent_charge.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <optional>

// Small builders of ledger rows for tests of the accounting rules.
namespace fixtures {

RentCharge rentCharge(const QString& id, const QString& tenancyId, const QDate& due, qint64 amount,
                      RentChargeStatus status = RentChargeStatus::pending);

// An allocation of `paymentId` against a rent charge (by its id) or a ledger charge.
PaymentAllocation allocation(const QString& paymentId, std::optional<QString> rentChargeId,
                             std::optional<QString> chargeId, qint64 amount);
PaymentAllocation rentAllocation(const QString& rentChargeId, qint64 amount);
PaymentAllocation ledgerAllocation(const QString& chargeId, qint64 amount);

} // namespace fixtures
