#include "production/supabase/mappers/security_deposit_mapper.h"

#include "production/supabase/mappers/row_reading.h"

SecurityDeposit securityDepositFromRow(const nlohmann::ordered_json& row)
{
    SecurityDeposit deposit;
    deposit.id = requiredText(row, "id");
    checkText(row, "workspace_id");
    checkText(row, "unit_id");
    checkText(row, "tenancy_id");
    deposit.agreedAmountMinorUnits = requiredTruncatedNumber(row, "agreed_amount_minor_units");
    deposit.state = enumByName<SecurityDepositState>(requiredText(row, "state"), "state");
    return deposit;
}

SecurityDepositTransaction securityDepositTransactionFromRow(const nlohmann::ordered_json& row)
{
    checkText(row, "id");
    checkText(row, "security_deposit_id");
    SecurityDepositTransaction transaction;
    transaction.type =
        enumByName<SecurityDepositTransactionType>(requiredText(row, "transaction_type"), "transaction_type");
    transaction.amountMinorUnits = requiredTruncatedNumber(row, "amount_minor_units");
    transaction.transactionDate = requiredDate(row, "transaction_date");
    transaction.reason = optionalText(row, "reason");
    return transaction;
}
