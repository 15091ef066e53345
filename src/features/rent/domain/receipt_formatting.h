#pragma once

#include "core/models/payment_method.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// "05/03/2026": the date's own day, month and year.
QString formatReceiptDate(const QDate& date);
inline QString formatReceiptDate(const QDateTime& dateTime)
{
    return formatReceiptDate(dateTime.date());
}

// "March 2026": the full English month name and the year.
QString formatMonthYear(const QDate& date);
inline QString formatMonthYear(const QDateTime& dateTime)
{
    return formatMonthYear(dateTime.date());
}

struct BillingPeriod;
struct PaymentDetailsLine;

// The start and end through formatReceiptDate joined by " - " ("01/03/2025 - 31/03/2025"); a
// period of one day is that day ("09/12/2026").
QString formatBillingPeriod(const BillingPeriod& period);

// How a payment was made, as payment details and receipts name it: "UPI", "Bank Transfer", "Cash",
// "Deposit Applied", "Proration Credit".
QString receiptMethodLabel(PaymentMethod method);

// The name of the charge a payment line paid: "Rent", the utility's label or "Utility", "Late Fee",
// the other charge's description or "Other Charge".
QString receiptLineLabel(const PaymentDetailsLine& line);

// What a rent line is for where rent is named by its month: "March 2026", or the first
// part-period with its dates ("First part-period 16/10/2025 - 04/11/2025"); empty without a due date.
QString rentLinePeriodText(const PaymentDetailsLine& line);
inline constexpr const char* kFirstPartPeriodName = "First part-period";
