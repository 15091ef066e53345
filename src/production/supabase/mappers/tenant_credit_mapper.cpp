#include "production/supabase/mappers/tenant_credit_mapper.h"

#include "production/supabase/mappers/row_reading.h"

TenantCredit tenantCreditFromRow(const nlohmann::ordered_json& row)
{
    TenantCredit credit;
    credit.id = requiredText(row, "id");
    checkText(row, "workspace_id");
    credit.tenancyId = requiredText(row, "tenancy_id");
    credit.source = enumFromList<TenantCreditSource>(requiredText(row, "source"));
    credit.state = enumFromList<TenantCreditState>(requiredText(row, "state"));
    credit.createdAt = requiredDateTime(row, "created_at");
    return credit;
}

TenantCreditTransaction tenantCreditTransactionFromRow(const nlohmann::ordered_json& row)
{
    checkText(row, "id");
    checkText(row, "tenant_credit_id");
    TenantCreditTransaction transaction;
    transaction.type = enumFromList<TenantCreditTransactionType>(requiredText(row, "transaction_type"));
    transaction.amountMinorUnits = requiredInteger(row, "amount_minor_units");
    requiredDate(row, "transaction_date");
    transaction.reason = optionalText(row, "reason");
    return transaction;
}
