/*
 * Plain rows that ReportDatasetBuilder takes in lists and turns into datasets, keeping their
 * order. An optional field marks a value that a row may lack, so that absence stays distinct from
 * zero or an empty text. The rows check nothing themselves: whoever fills them keeps related
 * fields in agreement.
 */
#pragma once

#include "core/models/payment_method.h"
#include "production/entities/enumerations.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

// The typed rows the report data loading produces, one type per report; amounts in paise.

struct PropertyReportRow {
    QString propertyName;
    PropertyType type = PropertyType::residential;
    QString location;
    int totalUnits = 0;
    int occupiedUnits = 0;
    int vacantUnits = 0;
    // A whole number of paise keeps sums exact: 12,500.50 rupees is held as 1250050.
    qint64 expectedRentMinorUnits = 0;
};

struct UnitReportRow {
    QString propertyName;
    QString unitLabel;
    PropertyType propertyType = PropertyType::residential;
    qint64 monthlyRentMinorUnits = 0;
    bool occupied = false;
    // Nothing here ties this to `occupied`, so the two have to be set together.
    std::optional<QString> tenantFullName;
};

struct TenantReportRow {
    QString fullName;
    std::optional<QString> phone;
    std::optional<QString> currentPropertyName;
    std::optional<QString> currentUnitLabel;
    // No value means that there is no rent to show, which is not the same as an agreed rent of 0.
    std::optional<qint64> currentAgreedRentMinorUnits;
};

struct TenancyReportRow {
    QString propertyName;
    QString unitLabel;
    QString tenantName;
    QDate startDate;
    std::optional<QDate> endDate;
    qint64 agreedRentMinorUnits = 0;
    TenancyState state = TenancyState::active;
};

struct RentChargeReportRow {
    QString propertyName;
    QString unitLabel;
    QString tenantName;
    QDate dueDate;
    qint64 amountMinorUnits = 0;
    RentChargeStatus storedStatus = RentChargeStatus::pending;
    // Kept beside the stored status because the two can differ for one charge.
    RentChargeStatus currentStatus = RentChargeStatus::pending;
};

// One allocation of a payment, or the part of it that no listed allocation covers.
struct PaymentAllocationReportRow {
    QString paymentId;
    QDateTime paidAt;
    PaymentMethod method = PaymentMethod::upi;
    std::optional<QString> referenceNote;
    bool unallocated = false;
    // The amount of this row's part, not of the whole payment: 50000 paise with 30000 allocated
    // make one row of 30000 and an unallocated one of 20000.
    qint64 amountMinorUnits = 0;
    std::optional<QString> propertyName;
    std::optional<QString> unitLabel;
    std::optional<QString> tenantName;
    std::optional<QDate> chargeDueDate;
};

struct UtilityChargeReportRow {
    QString propertyName;
    QString unitLabel;
    std::optional<QString> tenantName;
    QDate periodStart;
    QDate periodEnd;
    UtilityBillingMode billingMode = UtilityBillingMode::metered;
    std::optional<qint64> previousReadingMilliUnits;
    std::optional<qint64> currentReadingMilliUnits;
    std::optional<qint64> rateMinorUnits;
    std::optional<qint64> fixedChargeMinorUnits;
    qint64 totalAmountMinorUnits = 0;
};

// One transaction of a deposit, or the deposit alone when it has none.
struct SecurityDepositReportRow {
    QString propertyName;
    QString unitLabel;
    QString tenantName;
    // Belongs to the deposit, not to the transaction, so it repeats on each transaction row of the
    // same deposit; adding it up over the rows would count it more than once.
    qint64 agreedAmountMinorUnits = 0;
    SecurityDepositState state = SecurityDepositState::active;
    // False for a deposit without transactions; the optional fields below start unset to match.
    bool hasTransaction = false;
    std::optional<SecurityDepositTransactionType> transactionType;
    std::optional<qint64> transactionAmountMinorUnits;
    std::optional<QDate> transactionDate;
    std::optional<QString> reason;
};
