#include "production/supabase/repositories/supabase_payment_repository.h"

#include "platform/supabase/supabase_client.h"
#include "production/repositories/payment_failure.h"
#include "production/supabase/backend_date.h"
#include "production/supabase/mappers/payment_mapper.h"
#include "production/supabase/mappers/row_reading.h"
#include "production/supabase/repositories/error_message_rules.h"
#include "production/supabase/repositories/guarded_call.h"
#include "production/supabase/repositories/row_requests.h"

namespace {

constexpr const char* kTenancyNotFound = "That tenancy could not be found. Please try again.";
constexpr const char* kAboveOutstanding = "That amount is more than this charge's remaining outstanding balance.";

constexpr const char* kPaymentFallback = "Something went wrong recording this payment. Please try again.";
constexpr ErrorMessageRule kPaymentRules[] = {
    {"42501", {}, RepositoryFailure::kPermissionMessage},
    kAmountBoundRule,
    {"23503", {}, kTenancyNotFound},
    {"23514", {}, "Enter a valid amount."},
    {"P0001", {"amount_minor_units must be"}, "Enter a valid amount."},
    {"P0001", {"not a member of workspace"}, RepositoryFailure::kPermissionMessage},
    {"P0001", {"different tenancy than this payment"}, RepositoryFailure::kPermissionMessage},
    {"P0001", {"tenancy", "not found"}, kTenancyNotFound},
    {"P0001", {"rent charge", "not found"}, "That rent charge could not be found. Please try again."},
    {"P0001", {"utility charge", "not found"}, "That utility charge could not be found. Please try again."},
    {"P0001", {"not payable"}, "That utility charge cannot be paid yet. Please try again."},
    {"P0001", {"exceed payment amount"}, "That amount is more than this payment's remaining unallocated balance."},
    {"P0001", {"exceed rent charge amount"}, kAboveOutstanding, true},
    {"P0001", {"exceed utility charge amount"}, kAboveOutstanding, true},
    // Paid or waived from another window meanwhile: these have no sentence of their own, but the
    // page's figures are out of date all the same.
    {"P0001", {"exceed late fee charge amount"}, kPaymentFallback, true},
    {"P0001", {"exceed other charge amount"}, kPaymentFallback, true},
    {"P0001", {"waived, reversed, or corrected and can no longer be paid"}, kPaymentFallback, true},
    {"P0001", {"payment date", "is after today"}, "The payment date can't be after today."},
    {"P0001",
     {"payment key", "already used"},
     "This payment was already recorded with other details. Close the dialog and check the payments."},
};

QCoro::Task<QList<Payment>> fetchPayments(SupabaseClient& client, QString workspaceId, std::optional<QString> tenancyId,
                                          std::optional<int> count, RowsRead rowsRead = {})
{
    PostgrestQuery query = client.from(QStringLiteral("payments"));
    query.select().eq(QStringLiteral("workspace_id"), workspaceId);
    if (tenancyId)
        query.eq(QStringLiteral("tenancy_id"), *tenancyId);
    query.order(QStringLiteral("paid_at"));
    if (count) {
        // Equal paid-at times fall in id order, latest id first, as in the full list's pages.
        query.order(QStringLiteral("id")).limit(*count);
    }
    co_return co_await mappedRows(std::move(query), &paymentFromRow, std::move(rowsRead));
}

QCoro::Task<Payment> callRecordPayment(SupabaseClient& client, Json parameters)
{
    co_return paymentFromRow(
        co_await client.rpc(QStringLiteral("record_payment_with_allocations"), std::move(parameters)));
}

} // namespace

SupabasePaymentRepository::SupabasePaymentRepository(SupabaseClient& client)
    : m_client(client)
{
}

QString SupabasePaymentRepository::messageFor(const BackendError& error)
{
    return chooseErrorMessage(error, kPaymentRules, kPaymentFallback);
}

std::pair<QString, RepositoryFailure::Kind> SupabasePaymentRepository::refusalFor(const BackendError& error)
{
    return chooseRefusal(error, kPaymentRules, kPaymentFallback);
}

Json SupabasePaymentRepository::recordPaymentParameters(const QString& workspaceId, const QString& tenancyId,
                                                        qint64 amountMinorUnits, PaymentMethod method,
                                                        const QDateTime& paidAt,
                                                        const std::optional<QString>& referenceNote,
                                                        const QList<PaymentAllocationLine>& allocations,
                                                        const std::optional<QString>& paymentKey)
{
    Json lines = Json::array();
    for (const PaymentAllocationLine& allocation : allocations) {
        Json line = Json::object();
        line["charge_type"] = textValue(wireWord(allocation.chargeType));
        line["charge_ref_id"] = textValue(allocation.chargeRefId);
        line["amount_minor_units"] = allocation.amountMinorUnits;
        lines.push_back(std::move(line));
    }
    Json parameters = Json::object();
    parameters["p_workspace_id"] = textValue(workspaceId);
    parameters["p_tenancy_id"] = textValue(tenancyId);
    parameters["p_amount_minor_units"] = amountMinorUnits;
    parameters["p_method"] = textValue(wireWord(method));
    parameters["p_paid_at"] = textValue(dateTimeText(paidAt));
    parameters["p_reference_note"] = optionalTextValue(referenceNote);
    parameters["p_allocations"] = std::move(lines);
    if (paymentKey)
        parameters["p_payment_id"] = textValue(*paymentKey);
    return parameters;
}

QCoro::Task<QList<Payment>> SupabasePaymentRepository::getPayments(QString workspaceId,
                                                                   std::optional<QString> tenancyId, RowsRead rowsRead)
{
    co_return co_await guarded<PaymentFailure>(
        &messageFor,
        fetchPayments(m_client, std::move(workspaceId), std::move(tenancyId), std::nullopt, std::move(rowsRead)));
}

QCoro::Task<QList<Payment>> SupabasePaymentRepository::getLatestPayments(QString workspaceId, int count)
{
    if (count <= 0)
        co_return {};
    co_return co_await guarded<PaymentFailure>(&messageFor,
                                               fetchPayments(m_client, std::move(workspaceId), std::nullopt, count));
}

QCoro::Task<Payment> SupabasePaymentRepository::recordPaymentWithAllocations(
    QString workspaceId, QString tenancyId, qint64 amountMinorUnits, PaymentMethod method, QDateTime paidAt,
    std::optional<QString> referenceNote, QList<PaymentAllocationLine> allocations, std::optional<QString> paymentKey)
{
    co_return co_await guardedWrite<PaymentFailure>(
        &refusalFor,
        callRecordPayment(m_client, recordPaymentParameters(workspaceId, tenancyId, amountMinorUnits, method, paidAt,
                                                            referenceNote, allocations, paymentKey)));
}
