#include "features/rent/domain/receipt_formatting.h"

#include "core/models/payment_method_label.h"
#include "core/utils/date_period.h"
#include "features/rent/domain/payment_details.h"

#include <array>

QString formatReceiptDate(const QDate& date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString formatMonthYear(const QDate& date)
{
    static constexpr std::array<const char*, 12> kMonths = {"January",   "February", "March",    "April",
                                                            "May",       "June",     "July",     "August",
                                                            "September", "October",  "November", "December"};
    if (!date.isValid())
        return QString();
    return QString::fromLatin1(kMonths[date.month() - 1]) + QLatin1Char(' ') + QString::number(date.year());
}

QString formatBillingPeriod(const BillingPeriod& period)
{
    return formatDatePeriod(period.start, period.end, &formatReceiptDate, QStringLiteral(" - "));
}

QString receiptMethodLabel(PaymentMethod method)
{
    // Receipts capitalise the bank transfer; every other method reads as in lists.
    if (method == PaymentMethod::bank)
        return QStringLiteral("Bank Transfer");
    return paymentMethodLabel(method);
}

QString receiptLineLabel(const PaymentDetailsLine& line)
{
    switch (line.chargeType) {
    case PayableChargeType::rent:
        return QStringLiteral("Rent");
    case PayableChargeType::utility:
        return line.utilityLabel.value_or(QStringLiteral("Utility"));
    case PayableChargeType::lateFee:
        return QStringLiteral("Late Fee");
    case PayableChargeType::other:
        return line.description.value_or(QStringLiteral("Other Charge"));
    }
    return QString();
}

QString rentLinePeriodText(const PaymentDetailsLine& line)
{
    if (line.firstPartPeriod && line.period)
        return QString::fromUtf8(kFirstPartPeriodName) + QLatin1Char(' ') + formatBillingPeriod(*line.period);
    return line.dueDate ? formatMonthYear(*line.dueDate) : QString();
}
