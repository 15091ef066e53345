#include "production/rent_accounting/rent_accounting_calculator.h"

#include "core/utils/short_date.h"
#include "production/rent_accounting/allocation_totals.h"

#include <QHash>

#include <algorithm>

namespace {

QDate localDay(const QDateTime& moment)
{
    return moment.toLocalTime().date();
}

bool sameMonth(const QDate& a, const QDate& b)
{
    return a.year() == b.year() && a.month() == b.month();
}

QString attentionSubtitle(const Tenant& tenant)
{
    if (!tenant.propertyName)
        return QString();
    return *tenant.propertyName + QStringLiteral(" • ") + tenant.unitLabel.value_or(QString());
}

} // namespace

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
    return 0;
}

bool RentAccountingCalculator::isDueThisMonth(const QDate& dueDate, const QDateTime& now)
{
    return sameMonth(dueDate, localDay(now));
}

qint64 RentAccountingCalculator::daysOverdue(const QDate& dueDate, const QDateTime& now)
{
    return dueDate.daysTo(localDay(now));
}

namespace {

// One running breakdown per tenancy in `slotOfTenancy`, filled in a single pass over the charges in
// list order: each tenancy's charges are taken in the order they come, and the charges are walked
// through memory once instead of once per tenancy at scattered places.
QList<TenancyRentBreakdown> fillBreakdowns(const QHash<QString, qsizetype>& slotOfTenancy, qsizetype count,
                                           const AllocationTotals& allocated, const QDate& today,
                                           const QList<RentCharge>& rentCharges)
{
    QList<TenancyRentBreakdown> running(count);
    for (const RentCharge& charge : rentCharges) {
        const auto slot = slotOfTenancy.constFind(charge.tenancyId);
        if (slot == slotOfTenancy.constEnd())
            continue;
        TenancyRentBreakdown& breakdown = running[*slot];
        const qint64 amount = charge.amountMinorUnits;
        const qint64 paid = allocated.forRentCharge(charge.id);
        const RentChargeStatus status = charge.effectiveStatusOn(today);

        if (!breakdown.worstStatus || RentAccountingCalculator::statusRank(status) >
                                          RentAccountingCalculator::statusRank(*breakdown.worstStatus)) {
            breakdown.worstStatus = status;
            breakdown.worstStatusDueDate = charge.dueDate;
        }
        if (sameMonth(charge.dueDate, today)) {
            // What the tenancy's end took off the charge (cancelled, or paid for days after the end
            // and given back as a credit) was never owed for the month, nor collected.
            const qint64 cancelledPart = charge.cancelledAtEndMinorUnits;
            const qint64 owed = amount - cancelledPart;
            const qint64 collected = std::min(owed, paid - cancelledPart);
            breakdown.dueThisMonthMinorUnits += owed;
            breakdown.collectedThisMonthMinorUnits += collected;
            breakdown.outstandingThisMonthMinorUnits += owed - collected;
        }
        if (status != RentChargeStatus::paid)
            breakdown.balanceMinorUnits += amount - paid;
        if (status == RentChargeStatus::pending || status == RentChargeStatus::partial)
            breakdown.pendingOutstandingMinorUnits += amount - paid;
        else if (status == RentChargeStatus::overdue)
            breakdown.overdueOutstandingMinorUnits += amount - paid;
    }
    return running;
}

// The slots of the active tenancies of `tenants`, in their order.
QHash<QString, qsizetype> activeTenancySlots(const QList<Tenant>& tenants)
{
    QHash<QString, qsizetype> slotOfTenancy;
    slotOfTenancy.reserve(tenants.size());
    for (const Tenant& tenant : tenants) {
        if (tenant.activeTenancyId && !slotOfTenancy.contains(*tenant.activeTenancyId))
            slotOfTenancy.insert(*tenant.activeTenancyId, slotOfTenancy.size());
    }
    return slotOfTenancy;
}

// One breakdown per tenant with an active tenancy, in the tenants' order.
QList<TenancyRentBreakdown> activeBreakdowns(const QList<Tenant>& tenants,
                                             const QHash<QString, qsizetype>& slotOfTenancy,
                                             const QList<TenancyRentBreakdown>& running)
{
    QList<TenancyRentBreakdown> breakdowns;
    breakdowns.reserve(tenants.size());
    for (const Tenant& tenant : tenants) {
        if (!tenant.activeTenancyId)
            continue;
        TenancyRentBreakdown breakdown = running.at(slotOfTenancy.value(*tenant.activeTenancyId));
        breakdown.tenant = tenant;
        breakdowns.append(std::move(breakdown));
    }
    return breakdowns;
}

} // namespace

QList<TenancyRentBreakdown>
RentAccountingCalculator::computeTenancyBreakdowns(const QList<PaymentAllocation>& allocations, const QDateTime& now,
                                                   const QList<RentCharge>& rentCharges, const QList<Tenant>& tenants)
{
    const QHash<QString, qsizetype> slotOfTenancy = activeTenancySlots(tenants);
    const AllocationTotals allocated(allocations, AllocationTotals::Keys::rentOnly);
    const QList<TenancyRentBreakdown> running =
        fillBreakdowns(slotOfTenancy, slotOfTenancy.size(), allocated, localDay(now), rentCharges);
    return activeBreakdowns(tenants, slotOfTenancy, running);
}

QList<TenancyRentBreakdown>
RentAccountingCalculator::computeMonthBreakdowns(const QList<PaymentAllocation>& allocations, const QDateTime& now,
                                                 const QList<RentCharge>& rentCharges, const QList<Tenant>& tenants,
                                                 const QList<Tenancy>& tenancies)
{
    const QDate today = localDay(now);
    const QDate monthStart(today.year(), today.month(), 1);
    QHash<QString, qsizetype> slotOfTenancy = activeTenancySlots(tenants);
    QList<const Tenancy*> ended;
    for (const Tenancy& tenancy : tenancies) {
        if (tenancy.state == TenancyState::ended && tenancy.endDate && *tenancy.endDate >= monthStart &&
            !slotOfTenancy.contains(tenancy.id)) {
            slotOfTenancy.insert(tenancy.id, slotOfTenancy.size());
            ended.append(&tenancy);
        }
    }

    const AllocationTotals allocated(allocations, AllocationTotals::Keys::rentOnly);
    const QList<TenancyRentBreakdown> running =
        fillBreakdowns(slotOfTenancy, slotOfTenancy.size(), allocated, today, rentCharges);

    QList<TenancyRentBreakdown> breakdowns = activeBreakdowns(tenants, slotOfTenancy, running);
    QHash<QString, const Tenant*> tenantById;
    tenantById.reserve(tenants.size());
    for (const Tenant& tenant : tenants)
        tenantById.insert(tenant.id, &tenant);
    for (const Tenancy* tenancy : std::as_const(ended)) {
        TenancyRentBreakdown breakdown = running.at(slotOfTenancy.value(tenancy->id));
        const Tenant* tenant = tenantById.value(tenancy->tenantId, nullptr);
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
    QList<const TenancyRentBreakdown*> partial;
    for (const TenancyRentBreakdown& breakdown : breakdowns) {
        if (breakdown.worstStatus == RentChargeStatus::overdue && overdue.size() < kMaxAttentionItems)
            overdue.append(&breakdown);
        else if (breakdown.worstStatus == RentChargeStatus::partial && partial.size() < kMaxAttentionItems)
            partial.append(&breakdown);
    }

    QList<AttentionItem> items;
    for (const TenancyRentBreakdown* breakdown : overdue + partial) {
        if (items.size() == kMaxAttentionItems)
            break;
        AttentionItem item;
        item.tenantName = breakdown->tenant.fullName;
        item.subtitle = attentionSubtitle(breakdown->tenant);
        item.amountRupees = breakdown->balanceMinorUnits / 100;
        if (breakdown->worstStatus == RentChargeStatus::overdue) {
            item.urgency = AttentionUrgency::overdue;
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
    return needsAttentionFrom(computeTenancyBreakdowns(allocations, now, rentCharges, tenants), now);
}

DashboardSummary RentAccountingCalculator::workspaceSummaryFrom(const QList<TenancyRentBreakdown>& breakdowns,
                                                                int totalUnits, int occupiedUnits, int vacantUnits)
{
    DashboardSummary summary;
    summary.totalUnits = totalUnits;
    summary.occupiedUnits = occupiedUnits;
    summary.vacantUnits = vacantUnits;
    qint64 due = 0;
    qint64 collected = 0;
    qint64 pending = 0;
    qint64 overdue = 0;
    for (const TenancyRentBreakdown& breakdown : breakdowns) {
        due += breakdown.dueThisMonthMinorUnits;
        collected += breakdown.collectedThisMonthMinorUnits;
        pending += breakdown.pendingOutstandingMinorUnits;
        overdue += breakdown.overdueOutstandingMinorUnits;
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
    return workspaceSummaryFrom(computeTenancyBreakdowns(allocations, now, rentCharges, tenants), totalUnits,
                                occupiedUnits, vacantUnits);
}

PropertyRentSummaries RentAccountingCalculator::computePropertySummaries(
    const QList<PaymentAllocation>& allocations, const QDateTime& now, const QList<RentCharge>& rentCharges,
    const QList<QString>& propertyIds, const QList<Tenant>& tenants, const QList<Tenancy>& tenancies,
    const QHash<QString, QString>& propertyOfUnit)
{
    PropertyRentSummaries summaries;
    for (const QString& id : propertyIds)
        summaries.insert(id);
    for (const TenancyRentBreakdown& breakdown :
         computeMonthBreakdowns(allocations, now, rentCharges, tenants, tenancies)) {
        std::optional<QString> propertyId = breakdown.tenant.propertyId;
        if (!breakdown.tenant.activeTenancyId && breakdown.tenant.unitId) {
            const auto unitProperty = propertyOfUnit.constFind(*breakdown.tenant.unitId);
            propertyId = unitProperty == propertyOfUnit.cend() ? std::nullopt : std::optional<QString>(*unitProperty);
        }
        if (!propertyId)
            continue;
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
        auto position = std::upper_bound(latest.begin(), latest.end(), &payment,
                                         [](const Payment* a, const Payment* b) { return a->paidAt > b->paidAt; });
        if (position - latest.begin() >= kMaxRecentPayments)
            continue;
        latest.insert(position, &payment);
        if (latest.size() > kMaxRecentPayments)
            latest.removeLast();
    }
    if (latest.isEmpty())
        return {};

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
        const auto name =
            tenantId == tenantOfTenancy.constEnd() ? nameOfTenant.constEnd() : nameOfTenant.constFind(*tenantId);
        row.tenantName = name == nameOfTenant.constEnd() ? QStringLiteral("Unknown tenant") : *name;
        row.amountRupees = payment->amountMinorUnits / 100;
        row.method = payment->method;
        row.whenLabel = paymentWhenLabel(payment->paidAt, now);
        recent.append(std::move(row));
    }
    return recent;
}
