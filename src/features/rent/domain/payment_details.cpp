#include "features/rent/domain/payment_details.h"

#include "features/rent/domain/outstanding_charge_item.h"

#include <QHash>

qint64 PaymentDetailsData::totalAllocatedMinorUnits() const
{
    qint64 total = 0;
    for (const PaymentDetailsLine& line : lines)
        total += line.allocatedMinorUnits;
    return total;
}

qint64 PaymentDetailsData::remainingDueMinorUnits() const
{
    qint64 remaining = 0;
    for (const PaymentDetailsLine& line : lines)
        remaining += line.chargeBalanceMinorUnits();
    return remaining;
}

std::optional<BillingPeriod> PaymentDetailsData::commonPeriod() const
{
    std::optional<BillingPeriod> common;
    for (const PaymentDetailsLine& line : lines) {
        if (!line.period)
            continue;
        if (!common)
            common = line.period;
        else if (!common->sameAs(*line.period))
            return std::nullopt;
    }
    return common;
}

BillingPeriod rentBillingPeriod(const QDate& dueDate)
{
    const QDate first(dueDate.year(), dueDate.month(), 1);
    return BillingPeriod{first, first.addMonths(1).addDays(-1)};
}

BillingPeriod rentBillingPeriod(const RentCharge& charge)
{
    if (charge.firstPartPeriodEnd)
        return BillingPeriod{charge.dueDate, *charge.firstPartPeriodEnd};
    return rentBillingPeriod(charge.dueDate);
}

namespace {

// Position of the first element of `list` with each key.
template <typename T, typename Key>
QHash<QString, qsizetype> firstIndexBy(const QList<T>& list, Key key)
{
    QHash<QString, qsizetype> index;
    index.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const std::optional<QString> id = key(list.at(i));
        if (id && !index.contains(*id))
            index.insert(*id, i);
    }
    return index;
}

PaymentDetailsLine baseLine(PayableChargeType type, const PaymentAllocation& allocation, qint64 chargeAmount)
{
    PaymentDetailsLine line;
    line.chargeType = type;
    line.allocatedMinorUnits = allocation.amountMinorUnits;
    line.chargeAmountMinorUnits = chargeAmount;
    return line;
}

PaymentDetailsLine rentLine(const PaymentAllocation& allocation, const RentCharge& charge)
{
    PaymentDetailsLine line = baseLine(PayableChargeType::rent, allocation, charge.amountMinorUnits);
    line.period = rentBillingPeriod(charge);
    line.dueDate = charge.dueDate;
    line.firstPartPeriod = charge.firstPartPeriodEnd.has_value();
    return line;
}

PaymentDetailsLine utilityLine(const PaymentAllocation& allocation, const UtilityCharge& bill)
{
    PaymentDetailsLine line = baseLine(PayableChargeType::utility, allocation, bill.totalAmountMinorUnits);
    line.period = BillingPeriod{bill.periodStart, bill.periodEnd};
    line.utilityLabel = utilityTypeLabel(bill.utilityType);
    line.billingModeLabel =
        bill.billingMode == UtilityBillingMode::fixed ? QStringLiteral("Fixed") : QStringLiteral("Metered");
    line.previousReadingMilliUnits = bill.previousReadingMilliUnits;
    line.currentReadingMilliUnits = bill.currentReadingMilliUnits;
    line.rateMinorUnits = bill.rateMinorUnits;
    line.fixedChargeMinorUnits = bill.fixedChargeMinorUnits;
    return line;
}

PaymentDetailsLine otherLine(const PaymentAllocation& allocation, const OtherCharge& charge)
{
    PaymentDetailsLine line = baseLine(PayableChargeType::other, allocation, charge.amountMinorUnits);
    line.description = charge.description;
    return line;
}

} // namespace

QList<PendingPaymentDetailsLine> matchPaymentAllocations(const Payment& payment,
                                                         const QList<PaymentAllocation>& allocations,
                                                         const PaymentDetailsCharges& charges)
{
    const auto rentById =
        firstIndexBy(charges.rentCharges, [](const RentCharge& c) { return std::optional<QString>(c.id); });
    const auto billByChargeId = firstIndexBy(charges.utilityCharges, [](const UtilityCharge& c) { return c.chargeId; });
    const auto feeByChargeId =
        firstIndexBy(charges.lateFees, [](const LateFeeCharge& c) { return std::optional<QString>(c.chargeId); });
    const auto otherByChargeId =
        firstIndexBy(charges.otherCharges, [](const OtherCharge& c) { return std::optional<QString>(c.chargeId); });

    QList<PendingPaymentDetailsLine> lines;
    for (const PaymentAllocation& allocation : allocations) {
        if (allocation.paymentId != payment.id)
            continue;
        if (allocation.rentChargeId) {
            const auto found = rentById.constFind(*allocation.rentChargeId);
            if (found != rentById.constEnd())
                lines.append({rentLine(allocation, charges.rentCharges.at(*found)), allocation.rentChargeId, {}});
            continue;
        }
        if (!allocation.chargeId)
            continue;
        const QString& chargeId = *allocation.chargeId;
        if (const auto bill = billByChargeId.constFind(chargeId); bill != billByChargeId.constEnd())
            lines.append({utilityLine(allocation, charges.utilityCharges.at(*bill)), {}, chargeId});
        else if (const auto fee = feeByChargeId.constFind(chargeId); fee != feeByChargeId.constEnd())
            lines.append({baseLine(PayableChargeType::lateFee, allocation, charges.lateFees.at(*fee).amountMinorUnits),
                          {},
                          chargeId});
        else if (const auto other = otherByChargeId.constFind(chargeId); other != otherByChargeId.constEnd())
            lines.append({otherLine(allocation, charges.otherCharges.at(*other)), {}, chargeId});
    }
    return lines;
}
