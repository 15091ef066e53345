#pragma once

#include "features/dashboard/domain/dashboard_data.h"
#include "features/properties/domain/property_rent_summary.h"
#include "features/rent/domain/tenancy_rent_breakdown.h"
#include "production/entities/payment.h"
#include "production/entities/rent_charge.h"
#include "production/entities/tenancy.h"
#include "production/entities/tenant.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// Rent arithmetic over lists a caller has already loaded, judged at the moment `now`.
// Only rent charges count; amounts are paise unless a field says whole rupees. Each
// operation makes one pass over the allocations and one over the charges, keyed by id.
class RentAccountingCalculator {
public:
    RentAccountingCalculator() = delete;

    // One breakdown per tenant with an active tenancy, in the tenants' order. The charges of
    // a tenancy are taken in list order (callers pass them latest due date first).
    static QList<TenancyRentBreakdown> computeTenancyBreakdowns(const QList<PaymentAllocation>& allocations,
                                                                const QDateTime& now,
                                                                const QList<RentCharge>& rentCharges,
                                                                const QList<Tenant>& tenants);

    // The month's figures: every tenancy that was active at some time in the local calendar month of
    // `now`. First the breakdowns of computeTenancyBreakdowns, then one per tenancy that ended within
    // the month, in the tenancies' order, named after its tenant and without an active tenancy id,
    // so that what was received and is still owed in the month stays counted after a move-out.
    // What a tenancy's end took off a charge (RentCharge::cancelledAtEndMinorUnits: cancelled by a
    // proration credit, or paid for days after the end and given back as a credit) is neither due
    // nor collected.
    static QList<TenancyRentBreakdown> computeMonthBreakdowns(const QList<PaymentAllocation>& allocations,
                                                              const QDateTime& now,
                                                              const QList<RentCharge>& rentCharges,
                                                              const QList<Tenant>& tenants,
                                                              const QList<Tenancy>& tenancies);

    // At most five tenants whose worst status is overdue or partial, overdue first.
    static QList<AttentionItem> computeNeedsAttention(const QList<PaymentAllocation>& allocations, const QDateTime& now,
                                                      const QList<RentCharge>& rentCharges,
                                                      const QList<Tenant>& tenants);
    // The same from breakdowns already computed at `now`.
    static QList<AttentionItem> needsAttentionFrom(const QList<TenancyRentBreakdown>& breakdowns, const QDateTime& now);

    static DashboardSummary computeWorkspaceSummary(const QList<PaymentAllocation>& allocations, const QDateTime& now,
                                                    const QList<RentCharge>& rentCharges, const QList<Tenant>& tenants,
                                                    int totalUnits, int occupiedUnits, int vacantUnits);
    static DashboardSummary workspaceSummaryFrom(const QList<TenancyRentBreakdown>& breakdowns, int totalUnits,
                                                 int occupiedUnits, int vacantUnits);

    // One entry per given property id, in the given order: the month's figures of every tenancy
    // active in the month, as computeMonthBreakdowns counts them, each under its property (an
    // ended tenancy's through its unit, `propertyOfUnit`); zeros where none adds anything; months of
    // properties not asked for are dropped.
    static PropertyRentSummaries computePropertySummaries(const QList<PaymentAllocation>& allocations,
                                                          const QDateTime& now, const QList<RentCharge>& rentCharges,
                                                          const QList<QString>& propertyIds,
                                                          const QList<Tenant>& tenants, const QList<Tenancy>& tenancies,
                                                          const QHash<QString, QString>& propertyOfUnit);

    // The five latest payments (by paid-at, latest first; equal times keep list order), named
    // through tenancy and tenant ("Unknown tenant" when a link is missing).
    static QList<RecentPayment> computeRecentPayments(const QList<Payment>& payments, const QList<Tenancy>& tenancies,
                                                      const QList<Tenant>& tenants, const QDateTime& now);

    // "Today", "Yesterday", or the paid-at day as "5 Mar 2026" (older dates and dates after
    // today). The paid-at calendar date is taken as stored, without a zone conversion.
    static QString paymentWhenLabel(const QDateTime& paidAt, const QDateTime& now);

    // Whole days from the due date to the local calendar day of `now` (negative before it).
    static qint64 daysOverdue(const QDate& dueDate, const QDateTime& now);

    // Whether the due date lies in the local calendar month of `now`.
    static bool isDueThisMonth(const QDate& dueDate, const QDateTime& now);

    // Rank used to find the worst status: paid 0, pending 1, partial 2, overdue 3.
    static int statusRank(RentChargeStatus status);

    static constexpr int kMaxAttentionItems = 5;
    static constexpr int kMaxRecentPayments = 5;
};
