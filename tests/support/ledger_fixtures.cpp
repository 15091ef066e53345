#include "support/ledger_fixtures.h"

namespace fixtures {

RentCharge rentCharge(const QString& id, const QString& tenancyId, const QDate& due, qint64 amount,
                      RentChargeStatus status)
{
    RentCharge c;
    c.id = id;
    c.tenancyId = tenancyId;
    c.dueDate = due;
    c.amountMinorUnits = amount;
    c.status = status;
    return c;
}

PaymentAllocation allocation(const QString& paymentId, std::optional<QString> rentChargeId,
                             std::optional<QString> chargeId, qint64 amount)
{
    PaymentAllocation a;
    a.paymentId = paymentId;
    a.rentChargeId = std::move(rentChargeId);
    a.chargeId = std::move(chargeId);
    a.amountMinorUnits = amount;
    return a;
}

PaymentAllocation rentAllocation(const QString& rentChargeId, qint64 amount)
{
    return allocation(QStringLiteral("payment"), rentChargeId, std::nullopt, amount);
}

PaymentAllocation ledgerAllocation(const QString& chargeId, qint64 amount)
{
    return allocation(QStringLiteral("payment"), std::nullopt, chargeId, amount);
}

PaymentDetailsLine rentDetailsLine(qint64 allocated, qint64 amount, qint64 paidToDate, std::optional<QDate> due)
{
    PaymentDetailsLine line;
    line.chargeType = PayableChargeType::rent;
    line.allocatedMinorUnits = allocated;
    line.chargeAmountMinorUnits = amount;
    line.paidToDateMinorUnits = paidToDate;
    line.dueDate = due;
    if (due)
        line.period = rentBillingPeriod(*due);
    return line;
}

} // namespace fixtures
