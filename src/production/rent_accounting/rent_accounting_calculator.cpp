/*
 * Turns lists of charges, allocations, tenancies and tenants into rent figures per tenancy, and
 * those into dashboard and property totals. Each tenancy of interest first gets a slot, a dense
 * index from 0; fillFigures then adds its charges into the RentFigures at that slot, and the
 * figures are copied into breakdowns. The attention list, the workspace summary and the property
 * summaries read breakdowns, not charges, so a change in addCharge reaches them all. Recent
 * payments take a separate path through the payment list. Nothing is kept between calls.
 */
#include "production/rent_accounting/rent_accounting_calculator.h"

#include "core/utils/id_table.h"
#include "core/utils/short_date.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The calendar day depends on the machine's time zone: 20:00 UTC on 31 March is already 1 April at
// UTC+5:30, which moves the charge month as well as the day counts.
QDate localDay(const QDateTime& moment)
{
    return moment.toLocalTime().date();
}

// The year is compared too, so March 2025 and March 2026 differ.
bool sameMonth(const QDate& a, const QDate& b)
{
    return a.year() == b.year() && a.month() == b.month();
}

QString attentionSubtitle(const Tenant& tenant)
{
    // Without a property the subtitle is a null string, even when a unit label is set.
    if (!tenant.propertyName)
        return QString();
    return *tenant.propertyName + QStringLiteral(" • ") + tenant.unitLabel.value_or(QString());
}

} // namespace

// Only the order of the ranks matters: addCharge replaces its worst status when a later charge
// ranks strictly higher.
int RentAccountingCalculator::statusRank(RentChargeStatus status)
{
    switch (status) {
    case RentChargeStatus::paid:
        return 0;
    case RentChargeStatus::pending:
        return 1;
    case RentChargeStatus::partial:
        return 2;
    case RentChargeStatus::overdue:
        return 3;
    }
    // Reached only by a value outside the cases above, which then ranks like paid and cannot
    // displace another status.
    return 0;
}

bool RentAccountingCalculator::isDueThisMonth(const QDate& dueDate, const QDateTime& now)
{
    return sameMonth(dueDate, localDay(now));
}

qint64 RentAccountingCalculator::daysOverdue(const QDate& dueDate, const QDateTime& now)
{
    // Counts calendar days, not 24-hour spans: due 28 February 2026 and judged at any hour of 3
    // March gives 3.
    return dueDate.daysTo(localDay(now));
}

namespace {

// The figures of one tenancy's breakdown, summed over its charges.
struct RentFigures {
    // Empty until the first charge is added, so a tenancy without charges has no status at all
    // rather than paid.
    std::optional<RentChargeStatus> worstStatus;
    // Set together with worstStatus, so it holds a value whenever that does; needsAttentionFrom
    // dereferences it on that ground.
    std::optional<QDate> worstStatusDueDate;
    // Covers charges of any due date that are not paid, unlike the three month sums below.
    qint64 balance = 0;
    qint64 dueThisMonth = 0;
    qint64 collectedThisMonth = 0;
    qint64 outstandingThisMonth = 0;
    // This and overdueOutstanding split the balance by status: pending and partial charges go
    // here, overdue ones there.
    qint64 pendingOutstanding = 0;
    qint64 overdueOutstanding = 0;

    // Leaves breakdown.tenant alone, so callers may fill the tenant before or after this call. The
    // figures stay as they are and can be written to several breakdowns.
    void writeTo(TenancyRentBreakdown& breakdown) const
    {
        breakdown.worstStatus = worstStatus;
        breakdown.worstStatusDueDate = worstStatusDueDate;
        breakdown.balanceMinorUnits = balance;
        breakdown.dueThisMonthMinorUnits = dueThisMonth;
        breakdown.collectedThisMonthMinorUnits = collectedThisMonth;
        breakdown.outstandingThisMonthMinorUnits = outstandingThisMonth;
        breakdown.pendingOutstandingMinorUnits = pendingOutstanding;
        breakdown.overdueOutstandingMinorUnits = overdueOutstanding;
    }
};

// Adds one charge, with `paid` allocated to it, to its tenancy's figures.
void addCharge(RentFigures& figures, const RentCharge& charge, qint64 paid, const QDate& today, const QDate& monthStart,
               const QDate& monthEnd)
{
    const qint64 amount = charge.amountMinorUnits;
    const RentChargeStatus status = charge.effectiveStatusOn(today);

    // The strict comparison lets the first charge of the worst rank keep its due date. With the
    // latest due date first, overdue charges of 5 March and 5 February leave 5 March here.
    if (!figures.worstStatus ||
        RentAccountingCalculator::statusRank(status) > RentAccountingCalculator::statusRank(*figures.worstStatus)) {
        figures.worstStatus = status;
        figures.worstStatusDueDate = charge.dueDate;
    }
    if (charge.dueDate >= monthStart && charge.dueDate <= monthEnd) {
        // What the tenancy's end took off the charge (cancelled, or paid for days after the end
        // and given back as a credit) was never owed for the month, nor collected.
        const qint64 cancelledPart = charge.cancelledAtEndMinorUnits;
        // The cancelled part is taken off both sides, as `paid` includes the credit for it. Amount
        // 10000, cancelled 4000 and paid 7000 give owed 6000, collected 3000 and outstanding 3000.
        const qint64 owed = amount - cancelledPart;
        // The cap keeps an over-allocated charge from collecting more than it owed: 12000 paid on
        // 10000 counts as 10000, and outstanding cannot fall below 0.
        const qint64 collected = std::min(owed, paid - cancelledPart);
        figures.dueThisMonth += owed;
        figures.collectedThisMonth += collected;
        figures.outstandingThisMonth += owed - collected;
    }
    if (status != RentChargeStatus::paid)
        figures.balance += amount - paid;
    if (status == RentChargeStatus::pending || status == RentChargeStatus::partial)
        figures.pendingOutstanding += amount - paid;
    else if (status == RentChargeStatus::overdue)
        figures.overdueOutstanding += amount - paid;
}

// The figures of each tenancy of `slotOfTenancy`, by its slot, filled in one pass over the charges
// in list order: each tenancy's charges are taken in the order they come. What was allocated to
// each charge and the slot of each charge's tenancy are looked up for all the charges at once
// (IdTable), so that the time grows with the lists' length and no faster.
std::vector<RentFigures> fillFigures(const QHash<QString, qsizetype>& slotOfTenancy, qsizetype count,
                                     const QList<PaymentAllocation>& allocations, const QDate& today,
                                     const QList<RentCharge>& rentCharges)
{
    // The keys come from a hash and are unique, so the rule for repeated ids does not come into
    // play here.
    IdTable places(IdTable::Repeated::firstKept);
    places.reserve(slotOfTenancy.size());
    for (auto slot = slotOfTenancy.cbegin(); slot != slotOfTenancy.cend(); ++slot)
        places.add(slot.key(), slot.value());
    // Holds one entry per charge, at the charge's own index; kNone marks a charge whose tenancy
    // has no slot.
    const std::vector<qint64> slotOfCharge = places.lookUp(
        rentCharges.size(), [&rentCharges](qsizetype i) -> const QString& { return rentCharges[i].tenancyId; });

    // Several allocations to one charge add up: 3000 and 2000 make 5000 paid.
    IdTable allocated(IdTable::Repeated::summed);
    allocated.reserve(allocations.size());
    for (const PaymentAllocation& allocation : allocations) {
        // An allocation without a rent charge id pays no rent charge and must not be dereferenced.
        if (allocation.rentChargeId)
            allocated.add(*allocation.rentChargeId, allocation.amountMinorUnits);
    }
    // Runs parallel to slotOfCharge: entry i of both belongs to rentCharges[i].
    const std::vector<qint64> paidOfCharge = allocated.lookUp(
        rentCharges.size(), [&rentCharges](qsizetype i) -> const QString& { return rentCharges[i].id; });

    const QDate monthStart(today.year(), today.month(), 1);
    // Going through the next month's first day gives the right length for any month: 1 February
    // 2026, then 1 March, then 28 February.
    const QDate monthEnd = monthStart.addMonths(1).addDays(-1);
    // One default entry per slot, so tenancies without charges still get zeros. Each slot must be
    // below `count`, as it is used as an index unchecked.
    std::vector<RentFigures> figures(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < rentCharges.size(); ++i) {
        const qint64 slot = slotOfCharge[static_cast<std::size_t>(i)];
        // Charges of tenancies that were not asked for are skipped; the marker has to be caught
        // before the slot is used as an index.
        if (slot == IdTable::kNone)
            continue;
        const qint64 paid = paidOfCharge[static_cast<std::size_t>(i)];
        // A charge without allocations comes back as kNone, which must become 0 before it enters
        // the sums.
        addCharge(figures[static_cast<std::size_t>(slot)], rentCharges[i], paid == IdTable::kNone ? 0 : paid, today,
                  monthStart, monthEnd);
    }
    return figures;
}

// The slots of the active tenancies of `tenants`, in their order.
QHash<QString, qsizetype> activeTenancySlots(const QList<Tenant>& tenants)
{
    // Slots are dense: each new id takes the size of the hash before its insertion, so the ids get
    // 0, 1, 2 and so on, and the final size is the number of figures needed.
    QHash<QString, qsizetype> slotOfTenancy;
    slotOfTenancy.reserve(tenants.size());
    for (const Tenant& tenant : tenants) {
        // Tenants who share an active tenancy share its slot. Inserting the id again would
        // overwrite the slot with a number equal to the size, past the end of the figures.
        if (tenant.activeTenancyId && !slotOfTenancy.contains(*tenant.activeTenancyId))
            slotOfTenancy.insert(*tenant.activeTenancyId, slotOfTenancy.size());
    }
    return slotOfTenancy;
}

// One breakdown per tenant with an active tenancy, in the tenants' order.
QList<TenancyRentBreakdown> activeBreakdowns(const QList<Tenant>& tenants,
                                             const QHash<QString, qsizetype>& slotOfTenancy,
                                             const std::vector<RentFigures>& figures)
{
    QList<TenancyRentBreakdown> breakdowns;
    breakdowns.reserve(tenants.size());
    for (const Tenant& tenant : tenants) {
        // Must skip the same tenants as activeTenancySlots, which gave them no slot.
        if (!tenant.activeTenancyId)
            continue;
        TenancyRentBreakdown breakdown;
        breakdown.tenant = tenant;
        // The hash must hold the active tenancies of these same tenants: value() gives 0 for an
        // unknown id, which would silently read another tenancy's figures.
        figures[static_cast<std::size_t>(slotOfTenancy.value(*tenant.activeTenancyId))].writeTo(breakdown);
        breakdowns.append(std::move(breakdown));
    }
    return breakdowns;
}

} // namespace

QList<TenancyRentBreakdown>
RentAccountingCalculator::computeTenancyBreakdowns(const QList<PaymentAllocation>& allocations, const QDateTime& now,
                                                   const QList<RentCharge>& rentCharges, const QList<Tenant>& tenants)
{
    // Only active tenancies get slots here, so charges of ended ones drop out in fillFigures.
    const QHash<QString, qsizetype> slotOfTenancy = activeTenancySlots(tenants);
    const std::vector<RentFigures> figures =
        fillFigures(slotOfTenancy, slotOfTenancy.size(), allocations, localDay(now), rentCharges);
    return activeBreakdowns(tenants, slotOfTenancy, figures);
}

QList<TenancyRentBreakdown>
RentAccountingCalculator::computeMonthBreakdowns(const QList<PaymentAllocation>& allocations, const QDateTime& now,
                                                 const QList<RentCharge>& rentCharges, const QList<Tenant>& tenants,
                                                 const QList<Tenancy>& tenancies)
{
    const QDate today = localDay(now);
    const QDate monthStart(today.year(), today.month(), 1);
    // The active tenancies take the first slots and the ended ones continue the numbering: after
    // three active ones (0 to 2) the first ended one gets 3.
    QHash<QString, qsizetype> slotOfTenancy = activeTenancySlots(tenants);
    // Points into the caller's `tenancies`, which stays unchanged for the length of this call.
    QList<const Tenancy*> ended;
    for (const Tenancy& tenancy : tenancies) {
        // An end on the first of the month still counts: on 15 March an end date of 1 March is
        // taken and 28 February is not. The lookup in the slots keeps out a tenancy already
        // counted as active, or listed twice.
        if (tenancy.state == TenancyState::ended && tenancy.endDate && *tenancy.endDate >= monthStart &&
            !slotOfTenancy.contains(tenancy.id)) {
            slotOfTenancy.insert(tenancy.id, slotOfTenancy.size());
            ended.append(&tenancy);
        }
    }

    // Runs only once the ended tenancies have their slots, as the figures are sized by the hash
    // and charges without a slot are dropped.
    const std::vector<RentFigures> figures =
        fillFigures(slotOfTenancy, slotOfTenancy.size(), allocations, today, rentCharges);

    QList<TenancyRentBreakdown> breakdowns = activeBreakdowns(tenants, slotOfTenancy, figures);
    // Used to name the tenants of ended tenancies. Should a tenant id repeat, the last entry wins.
    QHash<QString, const Tenant*> tenantById;
    tenantById.reserve(tenants.size());
    for (const Tenant& tenant : tenants)
        tenantById.insert(tenant.id, &tenant);
    for (const Tenancy* tenancy : std::as_const(ended)) {
        TenancyRentBreakdown breakdown;
        figures[static_cast<std::size_t>(slotOfTenancy.value(tenancy->id))].writeTo(breakdown);
        // Null when the tenancy's tenant is not in the list; the breakdown is still made, so its
        // amounts stay in the month's totals.
        const Tenant* tenant = tenantById.value(tenancy->tenantId, nullptr);
        // Only a few tenant fields are filled. The active tenancy id stays unset, which is how
        // computePropertySummaries knows to find the property through the unit.
        breakdown.tenant.id = tenancy->tenantId;
        breakdown.tenant.fullName = tenant ? tenant->fullName : QStringLiteral("Unknown tenant");
        // The unit the tenancy was in; no active tenancy, so no current property.
        breakdown.tenant.unitId = tenancy->unitId;
        breakdowns.append(std::move(breakdown));
    }
    return breakdowns;
}

QList<AttentionItem> RentAccountingCalculator::needsAttentionFrom(const QList<TenancyRentBreakdown>& breakdowns,
                                                                  const QDateTime& now)
{
    // Overdue tenants first, then partial ones, each group in breakdown order.
    QList<const TenancyRentBreakdown*> overdue;
    // Each group may fill the whole list by itself, so both have the full limit; partial tenants
    // show only in places the overdue ones leave.
    QList<const TenancyRentBreakdown*> partial;
    for (const TenancyRentBreakdown& breakdown : breakdowns) {
        // An empty worstStatus equals no status, so tenancies without charges are passed over
        // here.
        if (breakdown.worstStatus == RentChargeStatus::overdue && overdue.size() < kMaxAttentionItems)
            overdue.append(&breakdown);
        else if (breakdown.worstStatus == RentChargeStatus::partial && partial.size() < kMaxAttentionItems)
            partial.append(&breakdown);
    }

    QList<AttentionItem> items;
    for (const TenancyRentBreakdown* breakdown : overdue + partial) {
        // The two groups together can hold up to twice the limit, so the joined list is cut again.
        if (items.size() == kMaxAttentionItems)
            break;
        AttentionItem item;
        item.tenantName = breakdown->tenant.fullName;
        item.subtitle = attentionSubtitle(breakdown->tenant);
        // The whole balance, not only the part that is overdue or partial, in rupees with the
        // paise dropped: 12599 gives 125.
        item.amountRupees = breakdown->balanceMinorUnits / 100;
        if (breakdown->worstStatus == RentChargeStatus::overdue) {
            item.urgency = AttentionUrgency::overdue;
            // Counts from the due date kept with the worst status: due 1 March and judged on 11
            // March gives "10 days overdue".
            item.label = QStringLiteral("%1 days overdue").arg(daysOverdue(*breakdown->worstStatusDueDate, now));
        } else {
            item.urgency = AttentionUrgency::partial;
            item.label = QStringLiteral("Partial");
        }
        items.append(std::move(item));
    }
    return items;
}

QList<AttentionItem> RentAccountingCalculator::computeNeedsAttention(const QList<PaymentAllocation>& allocations,
                                                                     const QDateTime& now,
                                                                     const QList<RentCharge>& rentCharges,
                                                                     const QList<Tenant>& tenants)
{
    // The temporary breakdowns last until the call returns, and the items hold their own copies of
    // the texts.
    return needsAttentionFrom(computeTenancyBreakdowns(allocations, now, rentCharges, tenants), now);
}

DashboardSummary RentAccountingCalculator::workspaceSummaryFrom(const QList<TenancyRentBreakdown>& breakdowns,
                                                                int totalUnits, int occupiedUnits, int vacantUnits)
{
    DashboardSummary summary;
    summary.totalUnits = totalUnits;
    summary.occupiedUnits = occupiedUnits;
    summary.vacantUnits = vacantUnits;
    // Kept in paise until the end, so that fractions are not lost per tenancy: 150 and 150 paise
    // make 3 rupees, where dividing each first would give 2.
    qint64 due = 0;
    qint64 collected = 0;
    qint64 pending = 0;
    qint64 overdue = 0;
    for (const TenancyRentBreakdown& breakdown : breakdowns) {
        due += breakdown.dueThisMonthMinorUnits;
        collected += breakdown.collectedThisMonthMinorUnits;
        // Due and collected concern the current month, while pending and overdue cover unpaid
        // charges of any due date.
        pending += breakdown.pendingOutstandingMinorUnits;
        overdue += breakdown.overdueOutstandingMinorUnits;
        // Each breakdown is counted at most once, by its worst status: one with overdue and
        // pending charges adds to both amounts but only to the overdue count. Paid ones and those
        // without charges are not counted.
        if (breakdown.worstStatus == RentChargeStatus::overdue)
            ++summary.overdueTenancyCount;
        else if (breakdown.worstStatus == RentChargeStatus::pending ||
                 breakdown.worstStatus == RentChargeStatus::partial)
            ++summary.pendingTenancyCount;
    }
    // Whole rupees, truncated toward zero after summing.
    summary.dueThisMonth = due / 100;
    summary.collectedThisMonth = collected / 100;
    summary.pendingOutstanding = pending / 100;
    summary.overdueOutstanding = overdue / 100;
    return summary;
}

DashboardSummary RentAccountingCalculator::computeWorkspaceSummary(const QList<PaymentAllocation>& allocations,
                                                                   const QDateTime& now,
                                                                   const QList<RentCharge>& rentCharges,
                                                                   const QList<Tenant>& tenants, int totalUnits,
                                                                   int occupiedUnits, int vacantUnits)
{
    // Built on the active tenancies alone; a summary that also counts those ended in the month
    // needs the breakdowns of computeMonthBreakdowns.
    return workspaceSummaryFrom(computeTenancyBreakdowns(allocations, now, rentCharges, tenants), totalUnits,
                                occupiedUnits, vacantUnits);
}

PropertyRentSummaries RentAccountingCalculator::computePropertySummaries(
    const QList<PaymentAllocation>& allocations, const QDateTime& now, const QList<RentCharge>& rentCharges,
    const QList<QString>& propertyIds, const QList<Tenant>& tenants, const QList<Tenancy>& tenancies,
    const QHash<QString, QString>& propertyOfUnit)
{
    PropertyRentSummaries summaries;
    // The asked-for properties are entered before any amount is added, which fixes their order,
    // gives empty ones their zeros and lets find() tell them from the others.
    for (const QString& id : propertyIds)
        summaries.insert(id);
    for (const TenancyRentBreakdown& breakdown :
         computeMonthBreakdowns(allocations, now, rentCharges, tenants, tenancies)) {
        // Right for an active tenancy, whose tenant carries the current property; an ended one is
        // replaced below.
        std::optional<QString> propertyId = breakdown.tenant.propertyId;
        if (!breakdown.tenant.activeTenancyId && breakdown.tenant.unitId) {
            const auto unitProperty = propertyOfUnit.constFind(*breakdown.tenant.unitId);
            // A unit missing from the map leaves no property, and the tenancy's amounts are then
            // left out.
            propertyId = unitProperty == propertyOfUnit.cend() ? std::nullopt : std::optional<QString>(*unitProperty);
        }
        if (!propertyId)
            continue;
        // Null for a property that was not asked for. Nothing is inserted while the pointer is in
        // use.
        PropertyRentSummary* summary = summaries.find(*propertyId);
        if (!summary)
            continue;
        summary->expectedMinorUnits += breakdown.dueThisMonthMinorUnits;
        summary->collectedMinorUnits += breakdown.collectedThisMonthMinorUnits;
        summary->outstandingMinorUnits += breakdown.outstandingThisMonthMinorUnits;
    }
    return summaries;
}

QString RentAccountingCalculator::paymentWhenLabel(const QDateTime& paidAt, const QDateTime& now)
{
    const QDate paidDay = paidAt.date();
    // Negative for a payment dated after today, which then falls through to the plain date: on 6
    // March, 5 March is "Yesterday" and 7 March is written out.
    const qint64 days = paidDay.daysTo(localDay(now));
    if (days == 0)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Yesterday");
    return formatShortDate(paidDay);
}

QList<RecentPayment> RentAccountingCalculator::computeRecentPayments(const QList<Payment>& payments,
                                                                     const QList<Tenancy>& tenancies,
                                                                     const QList<Tenant>& tenants, const QDateTime& now)
{
    // The latest payments, kept sorted latest first; a later payment with an equal paid-at
    // time goes after the ones already kept.
    QList<const Payment*> latest;
    for (const Payment& payment : payments) {
        // With the order reversed to latest first, upper_bound finds the first kept payment that
        // is strictly earlier. For kept times 10, 8, 8 and 5, a new 8 goes in at index 3, behind
        // its equals.
        auto position = std::upper_bound(latest.begin(), latest.end(), &payment,
                                         [](const Payment* a, const Payment* b) { return a->paidAt > b->paidAt; });
        // A position past the limit means that enough payments at least as late are already kept.
        // While the list is shorter than the limit, this cannot happen.
        if (position - latest.begin() >= kMaxRecentPayments)
            continue;
        latest.insert(position, &payment);
        // An insertion can make the list one too long, so dropping the last, earliest entry is
        // enough.
        if (latest.size() > kMaxRecentPayments)
            latest.removeLast();
    }
    // Spares building the two lookup tables when there is nothing to name.
    if (latest.isEmpty())
        return {};

    // Names take two steps, from tenancy to tenant and from tenant to name, as a payment is looked
    // up here by its tenancy id.
    QHash<QString, QString> tenantOfTenancy;
    tenantOfTenancy.reserve(tenancies.size());
    for (const Tenancy& tenancy : tenancies)
        tenantOfTenancy.insert(tenancy.id, tenancy.tenantId);
    QHash<QString, QString> nameOfTenant;
    nameOfTenant.reserve(tenants.size());
    for (const Tenant& tenant : tenants)
        nameOfTenant.insert(tenant.id, tenant.fullName);

    QList<RecentPayment> recent;
    for (const Payment* payment : latest) {
        RecentPayment row;
        const auto tenantId = tenantOfTenancy.constFind(payment->tenancyId);
        // A missing tenancy and a missing tenant both end as nameOfTenant's end iterator, so one
        // test below covers both. This relies on the hash not changing during the loop.
        const auto name =
            tenantId == tenantOfTenancy.constEnd() ? nameOfTenant.constEnd() : nameOfTenant.constFind(*tenantId);
        row.tenantName = name == nameOfTenant.constEnd() ? QStringLiteral("Unknown tenant") : *name;
        // Whole rupees, with the paise cut off: 99950 gives 999.
        row.amountRupees = payment->amountMinorUnits / 100;
        row.method = payment->method;
        row.whenLabel = paymentWhenLabel(payment->paidAt, now);
        recent.append(std::move(row));
    }
    return recent;
}
