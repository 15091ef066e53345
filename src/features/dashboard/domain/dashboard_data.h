#pragma once

#include "core/models/payment_method.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// The dashboard's unit counts and month figures. The four amounts are whole rupees
// (paise summed, then divided by 100 and truncated).
struct DashboardSummary {
    int totalUnits = 0;
    int occupiedUnits = 0;
    int vacantUnits = 0;
    qint64 dueThisMonth = 0;
    qint64 collectedThisMonth = 0;
    qint64 pendingOutstanding = 0;
    qint64 overdueOutstanding = 0;
    int pendingTenancyCount = 0; // worst status pending or partial
    int overdueTenancyCount = 0; // worst status overdue
};

enum class AttentionUrgency { overdue, partial };

// One row of the needs-attention list.
struct AttentionItem {
    QString tenantName;
    QString subtitle;        // "Property • Unit", or empty without a property
    qint64 amountRupees = 0; // the balance in whole rupees, truncated
    AttentionUrgency urgency = AttentionUrgency::overdue;
    QString label; // "5 days overdue" or "Partial"
};

// One of the latest payments.
struct RecentPayment {
    QString tenantName;
    qint64 amountRupees = 0; // truncated
    PaymentMethod method = PaymentMethod::upi;
    QString whenLabel; // "Today", "Yesterday" or "5 Mar 2026"
};

struct DashboardData {
    DashboardSummary summary;
    QList<AttentionItem> attention;      // at most 5, overdue before partial
    QList<RecentPayment> recentPayments; // at most 5, latest first
};
