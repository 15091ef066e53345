#include "production/supabase/mappers/payment_mapper.h"

#include "production/supabase/mappers/row_reading.h"

Payment paymentFromRow(const nlohmann::ordered_json& row)
{
    Payment payment;
    payment.id = requiredText(row, "id");
    payment.workspaceId = requiredText(row, "workspace_id");
    payment.tenancyId = requiredText(row, "tenancy_id");
    payment.amountMinorUnits = requiredInteger(row, "amount_minor_units");
    payment.method = paymentMethodFromDbValue(requiredText(row, "method"));
    payment.paidAt = requiredDateTime(row, "paid_at");
    payment.referenceNote = optionalText(row, "reference_note");
    checkDateTime(row, "created_at");
    checkDateTime(row, "updated_at");
    return payment;
}

PaymentAllocation paymentAllocationFromRow(const nlohmann::ordered_json& row)
{
    checkText(row, "id");
    checkText(row, "workspace_id");
    PaymentAllocation allocation;
    allocation.paymentId = requiredText(row, "payment_id");
    allocation.rentChargeId = optionalText(row, "rent_charge_id");
    allocation.chargeId = optionalText(row, "charge_id");
    allocation.amountMinorUnits = requiredInteger(row, "amount_minor_units");
    checkDateTime(row, "created_at");
    return allocation;
}

PaymentReceiptSnapshot paymentReceiptSnapshotFromRow(const nlohmann::ordered_json& row)
{
    checkText(row, "payment_id");
    checkText(row, "workspace_id");
    PaymentReceiptSnapshot snapshot;
    snapshot.receiptNumber = requiredText(row, "receipt_number");
    snapshot.tenantName = requiredText(row, "tenant_name");
    snapshot.propertyName = requiredText(row, "property_name");
    snapshot.unitLabel = requiredText(row, "unit_label");
    checkText(row, "workspace_name");
    checkDateTime(row, "created_at");
    return snapshot;
}
