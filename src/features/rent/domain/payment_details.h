#pragma once

#include "production/entities/enumerations.h"
#include "production/entities/late_fee.h"
#include "production/entities/other_charge.h"
#include "production/entities/payment.h"
#include "production/entities/rent_charge.h"
#include "production/entities/utility.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// A billing period of calendar dates; both days belong to it.
struct BillingPeriod {
    QDate start;
    QDate end;

    // Same calendar start and end days.
    bool sameAs(const BillingPeriod& other) const { return start == other.start && end == other.end; }
};

// One charge that a payment paid, with the charge's full amount and what every payment has
// paid on it so far. Amounts are paise.
struct PaymentDetailsLine {
    PayableChargeType chargeType = PayableChargeType::rent;
    qint64 allocatedMinorUnits = 0;          // this payment's part
    qint64 chargeAmountMinorUnits = 0;       // the charge's full amount
    qint64 paidToDateMinorUnits = 0;         // every allocation ever made to the charge
    std::optional<BillingPeriod> period;     // rent and utility
    std::optional<QDate> dueDate;            // rent
    bool firstPartPeriod = false;            // rent of a first part-period, whose dates are the period's
    std::optional<QString> utilityLabel;     // "Electricity" or "Water"
    std::optional<QString> billingModeLabel; // "Metered" or "Fixed"
    std::optional<qint64> previousReadingMilliUnits;
    std::optional<qint64> currentReadingMilliUnits;
    std::optional<qint64> rateMinorUnits;
    std::optional<qint64> fixedChargeMinorUnits;
    std::optional<QString> description; // other charges

    // Full amount minus paid to date, not clamped.
    qint64 chargeBalanceMinorUnits() const { return chargeAmountMinorUnits - paidToDateMinorUnits; }
    bool chargeFullyPaid() const { return chargeBalanceMinorUnits() < 1; }
};

// One payment, its receipt record and one line per charge it paid.
struct PaymentDetailsData {
    Payment payment;
    PaymentReceiptSnapshot snapshot;
    QList<PaymentDetailsLine> lines;

    qint64 totalAllocatedMinorUnits() const;
    qint64 unallocatedMinorUnits() const { return payment.amountMinorUnits - totalAllocatedMinorUnits(); }
    // Sum of the lines' balances, not clamped.
    qint64 remainingDueMinorUnits() const;
    // The period every line that has one shares; none when no line has one or two differ.
    std::optional<BillingPeriod> commonPeriod() const;
};

// The charges of a payment's tenancy among which its allocations are looked up.
struct PaymentDetailsCharges {
    QList<RentCharge> rentCharges;
    QList<UtilityCharge> utilityCharges; // every bill of the tenancy's unit
    QList<LateFeeCharge> lateFees;
    QList<OtherCharge> otherCharges;
};

// A line whose paid-to-date sum is still to be read: over every allocation of the rent
// charge for rent, over every allocation with the ledger charge id for the other kinds.
struct PendingPaymentDetailsLine {
    PaymentDetailsLine line; // paid to date still 0
    std::optional<QString> rentChargeId;
    std::optional<QString> ledgerChargeId;
};

// One pending line per allocation of `payment` whose charge is found, in allocation order.
// An allocation of another payment, with neither id, or whose charge is not among `charges`
// makes no line. A ledger charge id is looked for among the utility bills, then the late
// fees, then the other charges; the first match wins.
QList<PendingPaymentDetailsLine> matchPaymentAllocations(const Payment& payment,
                                                         const QList<PaymentAllocation>& allocations,
                                                         const PaymentDetailsCharges& charges);

// From the first to the last day of the due date's calendar month.
BillingPeriod rentBillingPeriod(const QDate& dueDate);
// The period a rent charge is for: its first part-period's dates, else its due date's month.
BillingPeriod rentBillingPeriod(const RentCharge& charge);
