#include "core/models/payment_method_label.h"

QString paymentMethodLabel(PaymentMethod method)
{
    switch (method) {
    case PaymentMethod::upi:
        return QStringLiteral("UPI");
    case PaymentMethod::bank:
        return QStringLiteral("Bank transfer");
    case PaymentMethod::cash:
        return QStringLiteral("Cash");
    case PaymentMethod::securityDeposit:
        return QStringLiteral("Deposit Applied");
    case PaymentMethod::creditAdjustment:
        return QStringLiteral("Proration Credit");
    }
    return {};
}
