#include "features/rent/domain/payment_allocation_lines.h"

#include <QHash>

#include <stdexcept>

QList<PaymentAllocationLine> paymentAllocationLines(const QList<OutstandingChargeItem>& items,
                                                    const QList<QPair<QString, qint64>>& split)
{
    QHash<QString, OutstandingChargeKind> kindById;
    kindById.reserve(items.size());
    for (const OutstandingChargeItem& item : items)
        kindById.insert(item.chargeRefId, item.kind);
    QList<PaymentAllocationLine> lines;
    for (const auto& [chargeRefId, amount] : split) {
        if (amount <= 0)
            continue;
        const auto kind = kindById.constFind(chargeRefId);
        if (kind == kindById.constEnd())
            throw std::invalid_argument("allocation for a charge that is not among the open charges: " +
                                        chargeRefId.toStdString());
        lines.append(PaymentAllocationLine{payableChargeType(*kind), chargeRefId, amount});
    }
    return lines;
}
