#include "features/rent/presentation/move_out_deposit_allocation.h"

#include "core/utils/number_input.h"

#include <algorithm>

MoveOutDepositAllocation MoveOutDepositAllocation::recommended(const std::optional<SettlementPreview>& preview,
                                                               const QList<MoveOutChargeLine>& eligibleLines)
{
    MoveOutDepositAllocation allocation;
    if (!preview)
        return allocation;
    allocation.m_currentCycle = std::max<qint64>(std::min(preview->depositBalance, preview->currentCycleRemaining), 0);
    qint64 rest = preview->depositBalance - allocation.m_currentCycle;
    for (const MoveOutChargeLine& line : eligibleLines) {
        if (rest < 1)
            break;
        const qint64 part = std::min(rest, line.outstandingMinorUnits);
        if (part > 0 && line.chargeId) {
            allocation.setCharge(*line.chargeId, part);
            rest -= part;
        }
    }
    return allocation;
}

void MoveOutDepositAllocation::setCurrentCycle(qint64 amountMinorUnits)
{
    m_currentCycle = std::max<qint64>(amountMinorUnits, 0);
}

qint64 MoveOutDepositAllocation::forCharge(const QString& chargeId) const
{
    for (const auto& [id, amount] : m_charges) {
        if (id == chargeId)
            return amount;
    }
    return 0;
}

void MoveOutDepositAllocation::setCharge(const QString& chargeId, qint64 amountMinorUnits)
{
    const qint64 amount = std::max<qint64>(amountMinorUnits, 0);
    for (auto& entry : m_charges) {
        if (entry.first == chargeId) {
            entry.second = amount;
            return;
        }
    }
    m_charges.append({chargeId, amount});
}

qint64 MoveOutDepositAllocation::total() const
{
    qint64 sum = m_currentCycle;
    for (const auto& entry : m_charges)
        sum += entry.second;
    return sum;
}

QList<DepositAllocationLine> MoveOutDepositAllocation::lines() const
{
    QList<DepositAllocationLine> lines;
    if (m_currentCycle > 0)
        lines.append({std::nullopt, m_currentCycle, true});
    for (const auto& [id, amount] : m_charges) {
        if (amount > 0)
            lines.append({id, amount, false});
    }
    return lines;
}

void MoveOutDepositAllocation::setFieldUnreadable(const QString& key, bool unreadable)
{
    m_unreadableFields.removeAll(key);
    if (unreadable)
        m_unreadableFields.append(key);
}

MoveOutFigures computeMoveOutFigures(const SettlementPreview& preview, const MoveOutChargeLines& lines,
                                     qint64 allocatedMinorUnits)
{
    MoveOutFigures f;
    f.proratedCurrentCycle = preview.proratedCurrentCycleLiability;
    // Rent paid in advance already covers part of this period: only what remains of it is owed.
    const qint64 currentCycleOwed = std::clamp<qint64>(preview.currentCycleRemaining, 0,
                                                       std::max<qint64>(preview.proratedCurrentCycleLiability, 0));
    f.paidTowardCurrentCycle = std::max<qint64>(preview.proratedCurrentCycleLiability - currentCycleOwed, 0);
    f.finalRent = currentCycleOwed + sumOutstanding(lines.rent);
    f.utilities = sumOutstanding(lines.utility);
    f.lateFees = sumOutstanding(lines.lateFee);
    f.otherCharges = sumOutstanding(lines.other);
    f.totalCharges = f.finalRent + f.utilities + f.lateFees + f.otherCharges;
    f.depositBalance = preview.depositBalance;
    f.allocated = allocatedMinorUnits;
    f.overAllocated = f.allocated > f.depositBalance;
    f.refund = f.depositBalance <= 0 ? 0 : std::clamp<qint64>(f.depositBalance - f.allocated, 0, f.depositBalance);
    f.net = f.totalCharges - f.allocated - f.refund;
    return f;
}

std::optional<qint64> allocationFieldPaise(const QString& text)
{
    const std::optional<qint64> rupees = parseWholeRupees(text);
    if (!rupees)
        return std::nullopt;
    return *rupees * 100;
}

QString allocationFieldText(qint64 amountMinorUnits)
{
    qint64 rupees = amountMinorUnits / 100;
    qint64 paise = amountMinorUnits % 100;
    if (paise < 0) {
        rupees -= 1;
        paise += 100;
    }
    return QString::number(paise >= 50 ? rupees + 1 : rupees);
}
