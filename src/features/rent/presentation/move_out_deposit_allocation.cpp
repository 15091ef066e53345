/*
 * Works out how a security deposit is split over what a tenant owes at move-out, and what that
 * split leaves to pay, refund or credit. The recommendation walks the debts in a fixed order and
 * gives each as much as is left; later edits overwrite single amounts. The total then goes into
 * computeMoveOutFigures, whose result moveOutOutcome turns into three separate amounts. Everything
 * is in paise, except that the two field functions at the end convert from and to whole rupees.
 */
#include "features/rent/presentation/move_out_deposit_allocation.h"

#include "core/utils/number_input.h"

#include <algorithm>

namespace {

// What is still owed of this period's rent: rent paid in advance already covers part of it.
qint64 currentCycleOwed(const SettlementPreview& preview)
{
    // The upper bound is raised to at least 0 because std::clamp needs a low bound that is not
    // above the high one. A remaining of 900 against a prorated liability of 600 counts as 600.
    return std::clamp<qint64>(preview.currentCycleRemaining, 0,
                              std::max<qint64>(preview.proratedCurrentCycleLiability, 0));
}

qint64 chargesOwed(const SettlementPreview& preview, const MoveOutChargeLines& lines)
{
    return currentCycleOwed(preview) + sumOutstanding(lines.rent) + sumOutstanding(lines.utility) +
           sumOutstanding(lines.lateFee) + sumOutstanding(lines.other);
}

} // namespace

MoveOutDepositAllocation MoveOutDepositAllocation::recommended(const std::optional<SettlementPreview>& preview,
                                                               const MoveOutChargeLines& lines)
{
    MoveOutDepositAllocation allocation;
    if (!preview)
        return allocation;
    // With 1000 owed, 300 unallocated and a deposit of 800, leftOwed is 700, so 100 of the deposit
    // stays free for the refund.
    const qint64 leftOwed =
        std::max<qint64>(chargesOwed(*preview, lines) - std::max<qint64>(preview->unallocatedPaymentsMinorUnits, 0), 0);
    // A negative deposit balance makes rest negative: the current cycle then gets 0 and the loop
    // stops at its first check.
    qint64 rest = std::min(preview->depositBalance, leftOwed);
    allocation.m_currentCycle = std::max<qint64>(std::min(rest, preview->currentCycleRemaining), 0);
    rest -= allocation.m_currentCycle;
    for (const MoveOutChargeLine& line : eligibleAllocationLines(lines)) {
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
    // An entry that exists is overwritten in place, so an edit does not move the charge in the
    // order lines() returns. It also keeps each id in the list once, which total() needs so as not
    // to count a charge twice.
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
    // The current cycle has no charge id, so its line carries none and sets the flag instead.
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
    // Removing the key first keeps it in the list at most once, so a single readable text clears
    // the field.
    m_unreadableFields.removeAll(key);
    if (unreadable)
        m_unreadableFields.append(key);
}

MoveOutFigures computeMoveOutFigures(const SettlementPreview& preview, const MoveOutChargeLines& lines,
                                     qint64 allocatedMinorUnits)
{
    MoveOutFigures f;
    f.proratedCurrentCycle = preview.proratedCurrentCycleLiability;
    const qint64 owedOfThisPeriod = currentCycleOwed(preview);
    f.paidTowardCurrentCycle = std::max<qint64>(preview.proratedCurrentCycleLiability - owedOfThisPeriod, 0);
    f.finalRent = owedOfThisPeriod + sumOutstanding(lines.rent);
    f.utilities = sumOutstanding(lines.utility);
    f.lateFees = sumOutstanding(lines.lateFee);
    f.otherCharges = sumOutstanding(lines.other);
    f.totalCharges = f.finalRent + f.utilities + f.lateFees + f.otherCharges;
    f.depositBalance = preview.depositBalance;
    f.allocated = allocatedMinorUnits;
    f.overAllocated = f.allocated > f.depositBalance;
    // Allocating more than the balance gives a refund of 0. A balance of 0 or less is handled
    // before the clamp, whose upper bound would otherwise fall below its lower one.
    f.refund = f.depositBalance <= 0 ? 0 : std::clamp<qint64>(f.depositBalance - f.allocated, 0, f.depositBalance);
    // The unallocated money pays what the deposit leaves owed; the rest is the tenant's, like rent
    // paid for days after the move-out.
    const qint64 unallocated = std::max<qint64>(preview.unallocatedPaymentsMinorUnits, 0);
    // With charges of 1000, 600 allocated and 500 unallocated, 400 is applied and 100 is left over
    // as credit.
    f.unallocatedApplied = std::min(unallocated, std::max<qint64>(f.totalCharges - f.allocated, 0));
    f.unallocatedLeftOver = unallocated - f.unallocatedApplied;
    f.prorationCredit = std::max<qint64>(preview.prorationOverpaymentMinorUnits, 0);
    f.credit = f.prorationCredit + f.unallocatedLeftOver;
    // Continuing with a balance of 800, the refund is 200 and net is 1000 - 400 - 600 - 200 - 100
    // = -300.
    f.net = f.totalCharges - f.unallocatedApplied - f.allocated - f.refund - f.credit;
    return f;
}

MoveOutOutcome moveOutOutcome(const MoveOutFigures& f)
{
    return {std::max<qint64>(f.totalCharges - f.unallocatedApplied - f.allocated, 0), std::max<qint64>(f.refund, 0),
            std::max<qint64>(f.credit, 0)};
}

MoveOutOutcome moveOutOutcome(const TenancySettlement& s)
{
    // The booked net is what is owed less the refund and the credit.
    const qint64 owed = s.netPositionMinorUnits + s.depositRefundedMinorUnits + s.tenantCreditIssuedMinorUnits;
    // A booked net of -300 with a refund of 200 and a credit of 100 gives 0 owed, the same as the
    // figures it came from.
    return {std::max<qint64>(owed, 0), std::max<qint64>(s.depositRefundedMinorUnits, 0),
            std::max<qint64>(s.tenantCreditIssuedMinorUnits, 0)};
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
    // Integer division truncates toward zero, so a negative amount leaves negative paise.
    // Borrowing a rupee brings them into 0 to 99 before rounding: -150 becomes -2 rupees and 50
    // paise, shown as -1, while 1250 is shown as 13.
    qint64 rupees = amountMinorUnits / 100;
    qint64 paise = amountMinorUnits % 100;
    if (paise < 0) {
        rupees -= 1;
        paise += 100;
    }
    return QString::number(paise >= 50 ? rupees + 1 : rupees);
}
