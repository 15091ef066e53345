// The charge lines, the recommended deposit allocation and the figures of the move-out page.

#include "features/rent/presentation/move_out_charge_lines.h"
#include "features/rent/presentation/move_out_deposit_allocation.h"

#include "support/ledger_fixtures.h"

#include <QTest>

// Checks how a move-out is settled, with amounts in paise: which charges are still owed, how a
// deposit is spread over them, and what is owed or given back in the end. Sources pass through
// buildMoveOutChargeLines to become four lists of lines; MoveOutDepositAllocation spreads the
// deposit over such lines, and computeMoveOutFigures joins the preview, the lines and the
// allocation's total. Tests of the last two steps write their lines by hand, so a mistake in
// building lines does not disturb them. The test functions share no changing state and can run in
// any order.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

const QString kTenancy = QStringLiteral("tn-1");
// The due date of the current cycle, used both for the rent charge r-cur and for the preview, so
// the two describe the same cycle.
const QDate kCycle(2025, 3, 1);

// Gives a charge two keys: `id` is the row's own, which rent allocations and the cycle lists refer
// to, and `chargeId` is the ledger's, which a deposit allocation needs. Passing nullopt makes a
// charge the ledger does not know.
RentCharge rent(const QString& id, const QDate& due, qint64 amount, std::optional<QString> chargeId)
{
    RentCharge charge = fixtures::rentCharge(id, kTenancy, due, amount);
    charge.chargeId = std::move(chargeId);
    return charge;
}

// Both ids are optional so that a test can make a bill of another tenancy or one without a ledger
// id. No payment is recorded here, so the full total is outstanding unless a test adds
// allocations.
UtilityCharge bill(const QString& id, std::optional<QString> tenancyId, std::optional<QString> chargeId,
                   UtilityType type, const QDate& periodEnd, qint64 total)
{
    UtilityCharge charge;
    charge.id = id;
    charge.tenancyId = std::move(tenancyId);
    charge.chargeId = std::move(chargeId);
    charge.utilityType = type;
    charge.periodEnd = periodEnd;
    charge.totalAmountMinorUnits = total;
    return charge;
}

// The row id gets the suffix "-row" so that it differs from the ledger id; code that matched on
// the wrong one would find nothing.
LateFeeCharge lateFee(const QString& chargeId, qint64 amount, const QDateTime& createdAt, bool waived)
{
    LateFeeCharge fee;
    fee.id = chargeId + QStringLiteral("-row");
    fee.chargeId = chargeId;
    fee.amountMinorUnits = amount;
    fee.createdAt = createdAt;
    // A waiver is shown by the adjustment being present at all; its fields keep their defaults.
    if (waived)
        fee.adjustment = LateFeeAdjustment{};
    return fee;
}

// As with late fees, the row id differs from the ledger id. The description becomes the line's
// label without a date added.
OtherCharge other(const QString& chargeId, const QString& description, const QDate& date, qint64 amount)
{
    OtherCharge charge;
    charge.id = chargeId + QStringLiteral("-row");
    charge.chargeId = chargeId;
    charge.description = description;
    charge.chargeDate = date;
    charge.amountMinorUnits = amount;
    return charge;
}

// The id doubles as the label, and the date is null, so lines made here have no dates to be sorted
// by: tests expect them to be served in the order they stand in the list.
MoveOutChargeLine line(const QString& chargeId, qint64 outstanding)
{
    return {chargeId, chargeId, QDateTime(), outstanding};
}

// `prorated` is the whole liability for the current cycle and `remaining` is what payments have
// left of it, so equal values mean that nothing has been paid toward it. The last two default to 0
// for tests without spare money.
SettlementPreview preview(qint64 prorated, qint64 remaining, qint64 deposit, qint64 paidAhead = 0,
                          qint64 unallocated = 0)
{
    SettlementPreview p;
    p.proratedCurrentCycleLiability = prorated;
    p.currentCycleDueDate = kCycle;
    p.currentCycleRemaining = remaining;
    p.depositBalance = deposit;
    p.prorationOverpaymentMinorUnits = paidAhead;
    p.unallocatedPaymentsMinorUnits = unallocated;
    return p;
}

// Joins label and amount into one string per line, such as "Paint=30000", so that a single
// comparison checks order, wording and amount, and a failure prints all three.
QStringList labels(const QList<MoveOutChargeLine>& lines)
{
    QStringList out;
    for (const MoveOutChargeLine& l : lines)
        out.append(QStringLiteral("%1=%2").arg(l.label).arg(l.outstandingMinorUnits));
    return out;
}

} // namespace

class TestMoveOutSettlementRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each source holds at least one charge that must be listed, and the rent, utility and late
    // fee sources also hold charges that must not be. The inputs stand out of date order, so the
    // expected order can come only from sorting.
    void chargeLinesLeaveOutWhatIsNotOwed()
    {
        MoveOutChargeSources sources;
        sources.tenancyId = kTenancy;
        // The current cycle reaches the figures through the preview's remaining amount. Listing
        // r-cur as well would charge the same rent twice.
        sources.currentCycleRentChargeIds = {QStringLiteral("r-cur")};
        sources.rentCharges = {
            rent(QStringLiteral("r-cur"), kCycle, 1000000, QStringLiteral("c-cur")), // the current cycle
            rent(QStringLiteral("r-feb"), QDate(2025, 2, 1), 1000000, QStringLiteral("c-feb")),
            rent(QStringLiteral("r-jan"), QDate(2025, 1, 1), 1000000, std::nullopt),             // no ledger id
            rent(QStringLiteral("r-dec"), QDate(2024, 12, 1), 1000000, QStringLiteral("c-dec")), // paid
        };
        // Rent allocations are matched by row id. r-feb keeps 1000000 - 999999 = 1 and stays;
        // r-dec keeps 0 and drops out.
        sources.rentAllocations = {fixtures::rentAllocation(QStringLiteral("r-feb"), 999999),
                                   fixtures::rentAllocation(QStringLiteral("r-dec"), 1000000)};
        // u1 and u4 stay. u2 belongs to another tenancy, and u3 has no ledger id: unlike rent, a
        // utility bill without one is left out altogether. u4 comes last here but has the earlier
        // period end, so it must be listed first.
        sources.utilityCharges = {
            bill(QStringLiteral("u1"), kTenancy, QStringLiteral("c-u1"), UtilityType::water, QDate(2025, 2, 28), 50000),
            bill(QStringLiteral("u2"), QStringLiteral("tn-other"), QStringLiteral("c-u2"), UtilityType::electricity,
                 QDate(2025, 2, 28), 70000),
            bill(QStringLiteral("u3"), kTenancy, std::nullopt, UtilityType::electricity, QDate(2025, 2, 28), 70000),
            bill(QStringLiteral("u4"), kTenancy, QStringLiteral("c-u4"), UtilityType::electricity, QDate(2025, 1, 31),
                 80000),
        };
        // c-f2 is waived and must be missing from the list, although it is the older of the two.
        sources.lateFees = {lateFee(QStringLiteral("c-f1"), 20000, QDateTime(QDate(2025, 2, 10), QTime(9, 0)), false),
                            lateFee(QStringLiteral("c-f2"), 20000, QDateTime(QDate(2025, 1, 10), QTime(9, 0)), true)};
        sources.otherCharges = {other(QStringLiteral("c-o2"), QStringLiteral("Paint"), QDate(2025, 2, 20), 30000),
                                other(QStringLiteral("c-o1"), QStringLiteral("Cleaning"), QDate(2025, 2, 5), 15000)};
        // Allocations to other charges are matched by ledger id, not by row id as for rent.
        // Cleaning is left with 15000 - 5000 = 10000.
        sources.otherAllocations = {fixtures::ledgerAllocation(QStringLiteral("c-o1"), 5000)};

        const MoveOutChargeLines lines = buildMoveOutChargeLines(sources);
        // Oldest first in every list; one paisa unpaid is listed; the current cycle and paid rent are not.
        QCOMPARE(labels(lines.rent),
                 (QStringList{QStringLiteral("Rent due 1 Jan 2025=1000000"), QStringLiteral("Rent due 1 Feb 2025=1")}));
        QCOMPARE(labels(lines.utility), (QStringList{QStringLiteral("Electricity — 31 Jan 2025=80000"),
                                                     QStringLiteral("Water — 28 Feb 2025=50000")}));
        QCOMPARE(labels(lines.lateFee), QStringList{QStringLiteral("Late fee — 10 Feb 2025=20000")});
        QCOMPARE(labels(lines.other), (QStringList{QStringLiteral("Cleaning=10000"), QStringLiteral("Paint=30000")}));

        // The rent line without a ledger charge id is owed but cannot receive deposit.
        QStringList eligible;
        // Dereferencing the id relies on eligibleAllocationLines passing on only lines that have
        // one; an empty optional here would be undefined behaviour.
        for (const MoveOutChargeLine& l : eligibleAllocationLines(lines))
            eligible.append(*l.chargeId);
        // The groups follow one another as rent, utility, late fee and other, and dates count only
        // inside a group: the late fee of 10 February comes after the water bill of 28 February.
        QCOMPARE(eligible, (QStringList{QStringLiteral("c-feb"), QStringLiteral("c-u4"), QStringLiteral("c-u1"),
                                        QStringLiteral("c-f1"), QStringLiteral("c-o1"), QStringLiteral("c-o2")}));
        // Nothing is paid toward the prorated 5000, and there is no deposit, so these figures show
        // the charges alone.
        const MoveOutFigures f = computeMoveOutFigures(preview(5000, 5000, 0), lines, 0);
        // The rent lines add 1000000 + 1 to the cycle's 5000. The January rent without a ledger id
        // counts here even though it cannot receive deposit.
        QCOMPARE(f.finalRent, 5000 + 1000001);
        // Utilities are 80000 + 50000, the late fee is 20000 and the other charges are 10000 +
        // 30000, which makes 1195001 in all.
        QCOMPARE(f.totalCharges, 5000 + 1000001 + 130000 + 20000 + 40000);
    }

    // Rent the preview places in a cycle that begins after the move-out date is not owed, whatever its
    // due date (a charge added by hand on the 1st for a cycle due on the 10th), nor a late fee on it.
    void chargesAfterTheMoveOutAreNotOwed()
    {
        MoveOutChargeSources sources;
        sources.tenancyId = kTenancy;
        sources.currentCycleRentChargeIds = {QStringLiteral("r-feb10")};
        // Later charges are named by row id. r-mar1 shows why a due date alone is not enough: it
        // must go because it is in this list.
        sources.laterRentChargeIds = {QStringLiteral("r-mar1"), QStringLiteral("r-apr")};
        // Only r-jan is in neither the current nor the later list, and with no allocations its
        // full 1000000 stays owed.
        sources.rentCharges = {rent(QStringLiteral("r-jan"), QDate(2025, 1, 10), 1000000, QStringLiteral("c-jan")),
                               rent(QStringLiteral("r-feb10"), QDate(2025, 2, 10), 1000000, QStringLiteral("c-feb")),
                               rent(QStringLiteral("r-mar1"), QDate(2025, 3, 1), 1000000, QStringLiteral("c-mar1")),
                               rent(QStringLiteral("r-apr"), QDate(2025, 4, 10), 1000000, QStringLiteral("c-apr"))};
        LateFeeCharge onFebruary =
            lateFee(QStringLiteral("c-f1"), 20000, QDateTime(QDate(2025, 2, 10), QTime(9, 0)), false);
        // Links the fee to January's rent by row id. That rent is still owed, so the fee stays,
        // although it was created on the day February's rent fell due.
        onFebruary.sourceRentChargeId = QStringLiteral("r-jan");
        LateFeeCharge onApril =
            lateFee(QStringLiteral("c-f2"), 20000, QDateTime(QDate(2025, 4, 10), QTime(9, 0)), false);
        // r-apr is among the later charges, so this fee must disappear together with its rent.
        onApril.sourceRentChargeId = QStringLiteral("r-apr");
        sources.lateFees = {onFebruary, onApril};

        const MoveOutChargeLines lines = buildMoveOutChargeLines(sources);
        QCOMPARE(labels(lines.rent), QStringList{QStringLiteral("Rent due 10 Jan 2025=1000000")});
        QCOMPARE(labels(lines.lateFee), QStringList{QStringLiteral("Late fee — 10 Feb 2025=20000")});
    }

    // Unallocated payment money pays what is owed before the deposit; what the deposit and that
    // money do not need goes back: the deposit refunded, the money and rent paid ahead credited.
    void unallocatedMoneyAndCredit_data()
    {
        QTest::addColumn<qint64>("owed");
        QTest::addColumn<qint64>("unallocated");
        QTest::addColumn<qint64>("deposit");
        QTest::addColumn<qint64>("paidAhead");
        // A typed 0 is a real amount, so the mark for "nothing typed" has to be negative.
        QTest::addColumn<qint64>("typedAllocation"); // -1: the recommended one
        QTest::addColumn<qint64>("allocated");
        QTest::addColumn<qint64>("applied");
        QTest::addColumn<qint64>("credit");
        QTest::addColumn<qint64>("refund");
        // Positive means the tenant still owes, negative means that much goes back to the tenant.
        QTest::addColumn<qint64>("net");

        // The 4000 is used first, which leaves 6000 for the deposit to cover and 20000 - 6000 =
        // 14000 to refund.
        QTest::newRow("unallocated money less than owed")
            << qint64(10000) << qint64(4000) << qint64(20000) << qint64(0) << qint64(-1) << qint64(6000) << qint64(4000)
            << qint64(0) << qint64(14000) << qint64(-14000);
        // 10000 of the 15000 pays everything, so 5000 is credited and the untouched deposit is
        // refunded: -(5000 + 20000) = -25000.
        QTest::newRow("unallocated money more than owed")
            << qint64(10000) << qint64(15000) << qint64(20000) << qint64(0) << qint64(-1) << qint64(0) << qint64(10000)
            << qint64(5000) << qint64(20000) << qint64(-25000);
        // 10000 - 4000 leaves 6000 that nothing covers, so the net is positive.
        QTest::newRow("no deposit") << qint64(10000) << qint64(4000) << qint64(0) << qint64(0) << qint64(-1)
                                    << qint64(0) << qint64(4000) << qint64(0) << qint64(0) << qint64(6000);
        // Rent paid ahead becomes credit even when there is no line, no deposit and no unallocated
        // money.
        QTest::newRow("rent paid ahead, nothing owed")
            << qint64(0) << qint64(0) << qint64(0) << qint64(919355) << qint64(-1) << qint64(0) << qint64(0)
            << qint64(919355) << qint64(0) << qint64(-919355);
        // 5000 - 3000 leaves 2000, which joins the 1000 paid ahead in a single credit of 3000.
        QTest::newRow("paid ahead and left over join one credit")
            << qint64(3000) << qint64(5000) << qint64(0) << qint64(1000) << qint64(-1) << qint64(0) << qint64(3000)
            << qint64(3000) << qint64(0) << qint64(-3000);
        // The landlord puts the deposit where the money would have gone: that money is credited
        // instead, and the net stays the same.
        QTest::newRow("deposit typed over the unallocated money's share")
            << qint64(10000) << qint64(4000) << qint64(20000) << qint64(0) << qint64(10000) << qint64(10000)
            << qint64(0) << qint64(4000) << qint64(10000) << qint64(-14000);
    }

    void unallocatedMoneyAndCredit()
    {
        QFETCH(qint64, owed);
        QFETCH(qint64, unallocated);
        QFETCH(qint64, deposit);
        QFETCH(qint64, paidAhead);
        QFETCH(qint64, typedAllocation);
        QFETCH(qint64, allocated);
        QFETCH(qint64, applied);
        QFETCH(qint64, credit);
        QFETCH(qint64, refund);
        QFETCH(qint64, net);

        MoveOutChargeLines lines;
        // When nothing is owed the list stays empty, rather than holding a line of 0.
        if (owed > 0)
            lines.other = {line(QStringLiteral("a"), owed)};
        // The current cycle is set to 0 so that line "a" is the only thing owed and the row's
        // numbers can be followed directly.
        const SettlementPreview p = preview(0, 0, deposit, paidAhead, unallocated);
        // The recommendation already leaves out what unallocated money will pay. In the typed row
        // it gives "a" 6000, and setCharge then replaces that with 10000; with the charge fully
        // covered, none of the 4000 is applied and all of it is credited.
        MoveOutDepositAllocation allocation = MoveOutDepositAllocation::recommended(p, lines);
        if (typedAllocation >= 0)
            allocation.setCharge(QStringLiteral("a"), typedAllocation);
        // Only the total is handed over, so the figures do not depend on which charge receives the
        // deposit.
        const MoveOutFigures f = computeMoveOutFigures(p, lines, allocation.total());
        QCOMPARE(f.allocated, allocated);
        QCOMPARE(f.unallocatedApplied, applied);
        // Applied and left over must add up to the unallocated money, so no part of it is lost or
        // counted twice.
        QCOMPARE(f.unallocatedLeftOver, unallocated - applied);
        QCOMPARE(f.credit, credit);
        QCOMPARE(f.refund, refund);
        QCOMPARE(f.net, net);
        // Everything owed is paid by something, or still owed in the net.
        QCOMPARE(f.totalCharges - f.unallocatedApplied - f.allocated - f.refund - f.credit, f.net);
    }

    // The deposit fills the current cycle, then line a, then line b, each up to what it still
    // owes. The rows stop at different points along that path; a refund appears once the deposit
    // exceeds the sum of all three.
    void recommendedAllocation_data()
    {
        QTest::addColumn<qint64>("deposit");
        QTest::addColumn<qint64>("currentCycleRemaining");
        QTest::addColumn<qint64>("expectedCurrentCycle");
        QTest::addColumn<QList<qint64>>("expectedCharges"); // for lines a (3000) and b (5000)
        QTest::addColumn<qint64>("expectedRefund");

        QTest::newRow("no deposit") << qint64(0) << qint64(4000) << qint64(0) << QList<qint64>{0, 0} << qint64(0);
        QTest::newRow("less than the current cycle")
            << qint64(2500) << qint64(4000) << qint64(2500) << QList<qint64>{0, 0} << qint64(0);
        // 8000 - 4000 leaves 4000: line a takes its 3000 and line b gets the last 1000.
        QTest::newRow("reaches into the lines")
            << qint64(8000) << qint64(4000) << qint64(4000) << QList<qint64>{3000, 1000} << qint64(0);
        // The cycle and both lines need 4000 + 3000 + 5000 = 12000, so 8000 of the 20000 is
        // refunded.
        QTest::newRow("more than everything")
            << qint64(20000) << qint64(4000) << qint64(4000) << QList<qint64>{3000, 5000} << qint64(8000);
        // A cycle with nothing remaining takes nothing, so line a is filled first and line b gets
        // 3000 of its 5000.
        QTest::newRow("nothing left of the current cycle")
            << qint64(6000) << qint64(0) << qint64(0) << QList<qint64>{3000, 3000} << qint64(0);
    }

    void recommendedAllocation()
    {
        QFETCH(qint64, deposit);
        QFETCH(qint64, currentCycleRemaining);
        QFETCH(qint64, expectedCurrentCycle);
        QFETCH(QList<qint64>, expectedCharges);
        QFETCH(qint64, expectedRefund);

        MoveOutChargeLines lines;
        lines.other = {line(QStringLiteral("a"), 3000), line(QStringLiteral("b"), 5000)};
        const SettlementPreview p = preview(currentCycleRemaining, currentCycleRemaining, deposit);
        const MoveOutDepositAllocation allocation = MoveOutDepositAllocation::recommended(p, lines);
        QCOMPARE(allocation.currentCycle(), expectedCurrentCycle);
        // A line the deposit did not reach must read as 0, as in the first two rows.
        QCOMPARE(allocation.forCharge(QStringLiteral("a")), expectedCharges[0]);
        QCOMPARE(allocation.forCharge(QStringLiteral("b")), expectedCharges[1]);
        QCOMPARE(computeMoveOutFigures(p, lines, allocation.total()).refund, expectedRefund);
        // Nothing of 0 is sent, and the current cycle comes first.
        for (const DepositAllocationLine& sent : allocation.lines()) {
            QVERIFY(sent.amountMinorUnits > 0);
            // A sent line is either the current cycle, which has no charge id, or a charge with
            // its id; never both and never neither.
            QCOMPARE(sent.isCurrentCycle, !sent.chargeId.has_value());
        }
        // The list can be empty, as it is without a deposit, and front() on an empty list is
        // undefined, so it is read only when a cycle line is expected.
        if (expectedCurrentCycle > 0)
            QVERIFY(allocation.lines().front().isCurrentCycle);
    }

    // The deposit is fixed at 700000 and the net is charges minus deposit: 500000 gives -200000,
    // 900000 gives 200000, and 700000 settles exactly.
    void netPosition_data()
    {
        QTest::addColumn<qint64>("charges");
        QTest::addColumn<qint64>("expectedNet");
        QTest::newRow("refund") << qint64(500000) << qint64(-200000);
        QTest::newRow("owes") << qint64(900000) << qint64(200000);
        QTest::newRow("settled") << qint64(700000) << qint64(0);
    }

    void netPosition()
    {
        QFETCH(qint64, charges);
        QFETCH(qint64, expectedNet);
        MoveOutChargeLines lines;
        lines.other = {line(QStringLiteral("a"), charges)};
        const SettlementPreview p = preview(0, 0, 700000);
        const auto allocation = MoveOutDepositAllocation::recommended(p, lines);
        QCOMPARE(computeMoveOutFigures(p, lines, allocation.total()).net, expectedNet);
    }

    // Rent paid ahead for this period counts once: only what the payments leave of the prorated
    // amount is owed.
    void rentPaidInAdvanceIsNotOwedAgain()
    {
        MoveOutChargeLines lines;
        lines.other = {line(QStringLiteral("a"), 3000)};
        // Of the prorated 32258 nothing remains, so all of it counts as paid and only line a's
        // 3000 is left in the net.
        const MoveOutFigures paidInFull = computeMoveOutFigures(preview(32258, 0, 0), lines, 0);
        QCOMPARE(paidInFull.proratedCurrentCycle, 32258);
        QCOMPARE(paidInFull.paidTowardCurrentCycle, 32258);
        QCOMPARE(paidInFull.finalRent, 0);
        QCOMPARE(paidInFull.net, 3000);
        // With 12258 remaining, 32258 - 12258 = 20000 has been paid, and the final rent is the
        // remaining part alone.
        const MoveOutFigures partly = computeMoveOutFigures(preview(32258, 12258, 0), lines, 0);
        QCOMPARE(partly.paidTowardCurrentCycle, 20000);
        QCOMPARE(partly.finalRent, 12258);
    }

    void overAllocationAndOrder()
    {
        MoveOutChargeLines lines;
        lines.other = {line(QStringLiteral("a"), 3000), line(QStringLiteral("b"), 5000)};
        const SettlementPreview p = preview(0, 0, 3000);
        // The deposit of 3000 goes wholly to line a, which leaves line b with 0.
        MoveOutDepositAllocation allocation = MoveOutDepositAllocation::recommended(p, lines);
        QCOMPARE(computeMoveOutFigures(p, lines, allocation.total()).overAllocated, false);
        // setCharge accepts an amount beyond the deposit; the figures report it. The total is now
        // 3001 against 3000, so a single paisa too many is enough.
        allocation.setCharge(QStringLiteral("b"), 1);
        QCOMPARE(computeMoveOutFigures(p, lines, allocation.total()).overAllocated, true);
        allocation.setCharge(QStringLiteral("a"), -5); // stored as 0, stays in its place, not sent
        const QList<DepositAllocationLine> sent = allocation.lines();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(*sent[0].chargeId, QStringLiteral("b"));
        // Only b's 1 is allocated, so 3000 - 1 is refunded. If -5 had been stored as typed, the
        // total would be -4 and the refund 3004.
        QCOMPARE(computeMoveOutFigures(p, lines, allocation.total()).refund, 2999);
    }

    void fieldText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("paise");
        // An empty optional means the text was refused, which keeps it apart from the valid amount
        // 0 in the "zero" row.
        const std::optional<qint64> refused;
        QTest::newRow("spaces") << QStringLiteral(" 12 ") << std::optional<qint64>(1200);
        QTest::newRow("plus") << QStringLiteral("+7") << std::optional<qint64>(700);
        QTest::newRow("zero") << QStringLiteral("0") << std::optional<qint64>(0);
        QTest::newRow("letters") << QStringLiteral("abc") << refused;
        // Fields take whole rupees, so a fraction is refused rather than rounded.
        QTest::newRow("decimal") << QStringLiteral("12.5") << refused;
        QTest::newRow("negative") << QStringLiteral("-5") << refused;
        QTest::newRow("empty") << QString() << refused;
        QTest::newRow("grouped") << QStringLiteral("1,000") << std::optional<qint64>(100000);
        // Lakh grouping is read as well as thousands, and a leading rupee sign is allowed: 100000
        // rupees are 10000000 paise.
        QTest::newRow("grouped the Indian way") << QStringLiteral("₹1,00,000") << std::optional<qint64>(10000000);
        QTest::newRow("commas out of place") << QStringLiteral("1,0,0") << refused;
        QTest::newRow("too large") << QStringLiteral("99999999999999999999") << refused;
        // As rupees this number fits qint64, but times 100 it is 9223372036854775900, which is 93
        // above the largest qint64. The check therefore has to cover the multiplication as well as
        // the parsing.
        QTest::newRow("paise do not fit") << QStringLiteral("92233720368547759") << refused;
    }

    void fieldText()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, paise);
        QCOMPARE(allocationFieldPaise(text), paise);
    }

    // A field that refuses its text holds everything back until it reads an amount again; a new
    // allocation (a reset or a reload) starts with every field readable.
    void unreadableFieldsHoldTheSettlementBack()
    {
        MoveOutDepositAllocation allocation;
        allocation.setCharge(QStringLiteral("a"), 120000);
        allocation.setFieldUnreadable(QStringLiteral("a"), true);
        // The current cycle has no charge id, so its field goes by this reserved key, in the same
        // set as the charges.
        allocation.setFieldUnreadable(QStringLiteral("__current_cycle__"), true);
        QVERIFY(allocation.hasUnreadableField());
        // Marking a field unreadable leaves the last stored amount in place.
        QCOMPARE(allocation.forCharge(QStringLiteral("a")), 120000);
        allocation.setFieldUnreadable(QStringLiteral("a"), false);
        // One field is readable again but the other is not, so the settlement stays held back.
        QVERIFY(allocation.hasUnreadableField());
        allocation.setFieldUnreadable(QStringLiteral("__current_cycle__"), false);
        QVERIFY(!allocation.hasUnreadableField());
        allocation.setFieldUnreadable(QStringLiteral("a"), true);
        // With neither preview nor lines the recommendation is an empty allocation, and assigning
        // it must also drop the mark set just before.
        allocation = MoveOutDepositAllocation::recommended(std::nullopt, {});
        QVERIFY(!allocation.hasUnreadableField());
    }

    void fieldStartsWithWholeRupeesHalvesUp()
    {
        // 50050 paise are 500.50 rupees and round up to 501, while 50049 round down to 500. The
        // text is therefore not an exact copy of the amount: 501 reads back as 50100.
        QCOMPARE(allocationFieldText(50050), QStringLiteral("501"));
        QCOMPARE(allocationFieldText(50049), QStringLiteral("500"));
        QCOMPARE(allocationFieldText(0), QStringLiteral("0"));
    }
};

// No widget is created here, so a core application without a GUI is enough. The moc include after
// it is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestMoveOutSettlementRules)
#include "test_move_out_settlement_rules.moc"
