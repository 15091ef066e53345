#pragma once

#include "core/models/payment_method.h"
#include "core/models/wire_enum.h"

#include <optional>

enum class PropertyType { residential, commercial };
enum class UnitOccupancyStatus { occupied, vacant };
enum class TenancyState { upcoming, active, ended };
enum class RentChargeStatus { pending, partial, paid, overdue };
enum class OtherChargeStatus { unpaid, partial, paid };
enum class LateFeeChargeStatus { unpaid, partial, paid };
enum class LateFeeAdjustmentReason { waived, reversed, corrected };
enum class LateFeeType { flat, percentage, dailyInterest };
enum class UtilityType { electricity, water };
enum class UtilityBillingMode { metered, fixed };
enum class UtilityChargeStatus { unpaid, partial, paid };
enum class SecurityDepositState { active, settled };
enum class SecurityDepositTransactionType { received, deduction, refund };
enum class TenantCreditSource { prorationOverpayment };
enum class TenantCreditState { active, refunded };
enum class TenantCreditTransactionType { issued, refunded };
enum class WorkspaceRole { owner, staff };
enum class PayableChargeType { rent, utility, lateFee, other };

#define ULMORA_WIRE_ENUM(Enum, Count, ...)                                                                             \
    template <>                                                                                                        \
    struct WireEnumTraits<Enum> {                                                                                      \
        static constexpr std::array<const char*, Count> kWords = {__VA_ARGS__};                                        \
        static constexpr const char* kName = #Enum;                                                                    \
    };
#define ULMORA_WIRE_ENUM_LIST(Enum, Count, Prefix, ...)                                                                \
    template <>                                                                                                        \
    struct WireEnumTraits<Enum> {                                                                                      \
        static constexpr std::array<const char*, Count> kWords = {__VA_ARGS__};                                        \
        static constexpr const char* kName = #Enum;                                                                    \
        static constexpr const char* kUnknownPrefix = Prefix;                                                          \
    };

// Read leniently (see below) or by name.
ULMORA_WIRE_ENUM(PropertyType, 2, "residential", "commercial")
ULMORA_WIRE_ENUM(TenancyState, 3, "upcoming", "active", "ended")
ULMORA_WIRE_ENUM(RentChargeStatus, 4, "pending", "partial", "paid", "overdue")
ULMORA_WIRE_ENUM(UtilityType, 2, "electricity", "water")
ULMORA_WIRE_ENUM(UtilityBillingMode, 2, "metered", "fixed")
ULMORA_WIRE_ENUM(UtilityChargeStatus, 3, "unpaid", "partial", "paid")
ULMORA_WIRE_ENUM(SecurityDepositState, 2, "active", "settled")
ULMORA_WIRE_ENUM(SecurityDepositTransactionType, 3, "received", "deduction", "refund")
ULMORA_WIRE_ENUM(WorkspaceRole, 2, "owner", "staff")
ULMORA_WIRE_ENUM(PayableChargeType, 4, "rent", "utility", "late_fee", "other")

// Read through an explicit list whose error names the table and the column.
ULMORA_WIRE_ENUM_LIST(OtherChargeStatus, 3, "Unknown other_charges status from database: ", "unpaid", "partial", "paid")
ULMORA_WIRE_ENUM_LIST(LateFeeChargeStatus, 3, "Unknown late fee charge status from database: ", "unpaid", "partial",
                      "paid")
ULMORA_WIRE_ENUM_LIST(LateFeeAdjustmentReason, 3, "Unknown late fee adjustment reason_code from database: ", "waived",
                      "reversed", "corrected")
ULMORA_WIRE_ENUM_LIST(LateFeeType, 3, "Unknown late fee_type from database: ", "flat", "percentage", "daily_interest")
ULMORA_WIRE_ENUM_LIST(TenantCreditSource, 1, "Unknown tenant_credits source from database: ", "proration_overpayment")
ULMORA_WIRE_ENUM_LIST(TenantCreditState, 2, "Unknown tenant_credits state from database: ", "active", "refunded")
ULMORA_WIRE_ENUM_LIST(TenantCreditTransactionType, 2,
                      "Unknown tenant_credit_transactions type from database: ", "issued", "refunded")

#undef ULMORA_WIRE_ENUM
#undef ULMORA_WIRE_ENUM_LIST

// "commercial" is commercial; every other word, in any case, is residential.
inline PropertyType propertyTypeFromWord(const QString& word)
{
    return word == QLatin1String("commercial") ? PropertyType::commercial : PropertyType::residential;
}

// "owner" or "staff"; any other word (or none) means no role.
inline std::optional<WorkspaceRole> workspaceRoleFromWord(const std::optional<QString>& word)
{
    return word ? enumFromWord<WorkspaceRole>(*word) : std::nullopt;
}
