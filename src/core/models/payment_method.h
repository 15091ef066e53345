#pragma once

#include "core/models/wire_enum.h"

// How a payment was made. The last two are created only by the back end: a deposit
// applied at move-out and a credit adjustment.
enum class PaymentMethod { upi, bank, cash, securityDeposit, creditAdjustment };

template <>
struct WireEnumTraits<PaymentMethod> {
    static constexpr std::array<const char*, 5> kWords = {"upi", "bank", "cash", "security_deposit",
                                                          "credit_adjustment"};
    static constexpr const char* kName = "PaymentMethod";
    static constexpr const char* kUnknownPrefix = "Unknown payments.method value: ";
};

// Reads payments.method; any other word fails naming the table and column.
inline PaymentMethod paymentMethodFromDbValue(const QString& word)
{
    return enumFromList<PaymentMethod>(word);
}
