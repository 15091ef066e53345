#pragma once

#include "features/rent/presentation/move_out_charge_lines.h"
#include "production/entities/allocation_lines.h"
#include "production/entities/settlement.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <utility>

// How much of the deposit goes to the current rent cycle and to each charge, in paise. Charge
// amounts keep the order in which each charge was first set; a charge set back to 0 stays listed.
class MoveOutDepositAllocation {
public:
    // The current cycle's remaining rent first, then the eligible lines in their order, each up to
    // what it still owes, while deposit remains. The tenancy's unallocated payment money counts
    // before the deposit: the deposit covers only what that money leaves owed.
    static MoveOutDepositAllocation recommended(const std::optional<SettlementPreview>& preview,
                                                const MoveOutChargeLines& lines);

    qint64 currentCycle() const { return m_currentCycle; }
    // Amounts below 0 are stored as 0.
    void setCurrentCycle(qint64 amountMinorUnits);

    qint64 forCharge(const QString& chargeId) const;
    void setCharge(const QString& chargeId, qint64 amountMinorUnits);

    // Total allocated (the current cycle and every charge).
    qint64 total() const;

    // What is sent: the current cycle first when above 0, then the charges above 0 in their order.
    QList<DepositAllocationLine> lines() const;

    // Whether the editor field of `key` holds a text that is not an amount; its allocation keeps
    // the last amount it read. Nothing is sent while any field does.
    void setFieldUnreadable(const QString& key, bool unreadable);
    bool hasUnreadableField() const { return !m_unreadableFields.isEmpty(); }

private:
    qint64 m_currentCycle = 0;
    QList<std::pair<QString, qint64>> m_charges;
    QStringList m_unreadableFields;
};

// The figures of the move-out page, in paise: the ones the settlement books for the same preview
// and deposit allocation.
struct MoveOutFigures {
    qint64 proratedCurrentCycle = 0;   // this period's rent prorated to the move-out date
    qint64 paidTowardCurrentCycle = 0; // the part of it that payments already cover
    qint64 finalRent = 0;              // what is still owed of this period's rent, plus older rent
    qint64 utilities = 0;
    qint64 lateFees = 0;
    qint64 otherCharges = 0;
    qint64 totalCharges = 0; // final legitimate charges
    // Unallocated payment money: what it pays of what the deposit leaves owed, and the rest.
    qint64 unallocatedApplied = 0;
    qint64 unallocatedLeftOver = 0;
    qint64 prorationCredit = 0; // rent paid for days after the move-out date
    qint64 credit = 0;          // the tenant credit issued: rent paid ahead and unallocated money left over
    qint64 depositBalance = 0;
    qint64 allocated = 0;
    bool overAllocated = false;
    qint64 refund = 0; // deposit left for refund, 0 to the balance
    qint64 net = 0;    // above 0 the tenant owes, below 0 money goes back to the tenant
};

MoveOutFigures computeMoveOutFigures(const SettlementPreview& preview, const MoveOutChargeLines& lines,
                                     qint64 allocatedMinorUnits);

// What becomes of the money at move-out, each part with its own amount (paise, none below 0): what
// the tenant still owes after the deposit and the unallocated money, the deposit refund to pay out
// now, and the credit issued, which Tenant Credits refunds (not paid out with the settlement). The
// net position nets them; shown as one figure it would invite paying the credit twice.
struct MoveOutOutcome {
    qint64 owed = 0;
    qint64 refund = 0;
    qint64 credit = 0;

    bool fullySettled() const { return owed < 1 && refund < 1 && credit < 1; }
};
MoveOutOutcome moveOutOutcome(const MoveOutFigures& figures);
MoveOutOutcome moveOutOutcome(const TenancySettlement& settlement);

// An editor field's text as paise: whole rupees, 0 or more (optional sign, digits, spaces around),
// times 100; none for any other text ("12.5", "1,000", "-5", letters, nothing), which the field
// refuses with kAllocationFieldError under it.
std::optional<qint64> allocationFieldPaise(const QString& text);
inline constexpr const char* kAllocationFieldError = "Enter whole rupees";
// Under the deposit card while a field refuses its text.
inline constexpr const char* kUnreadableAllocationMessage = "Enter a whole number of rupees in every allocation field.";
// Paise as the whole rupees an editor field starts with, halves rounded up.
QString allocationFieldText(qint64 amountMinorUnits);
