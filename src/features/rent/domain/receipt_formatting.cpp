#include "features/rent/domain/receipt_formatting.h"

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
    static constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",
                                                           "May",     "June",     "July",      "August",
                                                           "September", "October", "November", "December"};
    if (!date.isValid())
        return QString();
    return QString::fromLatin1(kMonths[date.month() - 1]) + QLatin1Char(' ') + QString::number(date.year());
}

QString formatBillingPeriod(const BillingPeriod& period)
{
    return formatReceiptDate(period.start) + QStringLiteral(" - ") + formatReceiptDate(period.end);
}

QString receiptMethodLabel(PaymentMethod method)
{
    switch (method) {
    case PaymentMethod::upi:
        return QStringLiteral("UPI");
    case PaymentMethod::bank:
        return QStringLiteral("Bank Transfer");
    case PaymentMethod::cash:
        return QStringLiteral("Cash");
    case PaymentMethod::securityDeposit:
        return QStringLiteral("Deposit Applied");
    case PaymentMethod::creditAdjustment:
        return QStringLiteral("Proration Credit");
    }
    return QString();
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
