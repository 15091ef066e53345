#pragma once

#include "features/rent/domain/payment_details.h"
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

// A payment's rent line: what this payment put on the charge, the charge's amount and what every
// payment has paid on it; with a due date, the period of its month.
PaymentDetailsLine rentDetailsLine(qint64 allocated, qint64 amount, qint64 paidToDate, std::optional<QDate> due);

} // namespace fixtures
