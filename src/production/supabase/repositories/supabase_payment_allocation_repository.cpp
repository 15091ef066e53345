#include "production/supabase/repositories/supabase_payment_allocation_repository.h"

#include "platform/supabase/supabase_client.h"
#include "production/repositories/payment_allocation_failure.h"
#include "production/supabase/mappers/payment_mapper.h"
#include "production/supabase/mappers/row_reading.h"
#include "production/supabase/repositories/error_message_rules.h"
#include "production/supabase/repositories/guarded_call.h"
#include "production/supabase/repositories/row_requests.h"

namespace {

constexpr ErrorMessageRule kRules[] = {
    {"42501", {}, RepositoryFailure::kPermissionMessage},
    {"P0001", {"amount_minor_units must be"}, "Enter a valid amount."},
    {"P0001", {"not found in workspace"}, "That payment or rent charge could not be found. Please try again."},
    {"P0001", {"exceed payment amount"}, "That amount is more than this payment's remaining unallocated balance."},
    {"P0001", {"exceed rent charge amount"}, "That amount is more than this charge's remaining outstanding balance."},
};
constexpr const char* kFallback = "Something went wrong recording this allocation. Please try again.";

// In the order they were booked: a payment's lines as it was split, oldest charge first.
QCoro::Task<QList<PaymentAllocation>> fetchAllocations(PostgrestQuery query, RowsRead rowsRead = {})
{
    query.order(QStringLiteral("created_at"), SortDirection::ascending);
    co_return co_await mappedRows(std::move(query), &paymentAllocationFromRow, std::move(rowsRead));
}

} // namespace

SupabasePaymentAllocationRepository::SupabasePaymentAllocationRepository(SupabaseClient& client)
    : m_client(client)
{
}

QString SupabasePaymentAllocationRepository::messageFor(const BackendError& error)
{
    return chooseErrorMessage(error, kRules, kFallback);
}

QCoro::Task<QList<PaymentAllocation>> SupabasePaymentAllocationRepository::readEqual(QString column, QString value)
{
    PostgrestQuery query = m_client.from(QStringLiteral("payment_allocations"));
    query.select().eq(column, value);
    co_return co_await guarded<PaymentAllocationFailure>(&messageFor, fetchAllocations(std::move(query)));
}

QCoro::Task<QList<PaymentAllocation>> SupabasePaymentAllocationRepository::readIn(QString workspaceId, QString column,
                                                                                  QStringList values, RowsRead rowsRead)
{
    if (values.isEmpty())
        co_return QList<PaymentAllocation>();
    // An allocation lies in the workspace of its charge and its payment, so the workspace filter
    // keeps the same rows; it stays when a list too long for one request is read without it.
    PostgrestQuery query = m_client.from(QStringLiteral("payment_allocations"));
    query.select().eq(QStringLiteral("workspace_id"), workspaceId).in(column, values);
    co_return co_await guarded<PaymentAllocationFailure>(&messageFor,
                                                         fetchAllocations(std::move(query), std::move(rowsRead)));
}

QCoro::Task<QList<PaymentAllocation>>
SupabasePaymentAllocationRepository::getAllocationsForRentCharge(QString rentChargeId)
{
    co_return co_await readEqual(QStringLiteral("rent_charge_id"), std::move(rentChargeId));
}

QCoro::Task<QList<PaymentAllocation>>
SupabasePaymentAllocationRepository::getAllocationsForRentCharges(QString workspaceId, QStringList rentChargeIds)
{
    co_return co_await readIn(std::move(workspaceId), QStringLiteral("rent_charge_id"), std::move(rentChargeIds));
}

QCoro::Task<QList<PaymentAllocation>> SupabasePaymentAllocationRepository::getAllocationsForPayment(QString paymentId)
{
    co_return co_await readEqual(QStringLiteral("payment_id"), std::move(paymentId));
}

QCoro::Task<QList<PaymentAllocation>>
SupabasePaymentAllocationRepository::getAllocationsForPayments(QString workspaceId, QStringList paymentIds,
                                                               RowsRead rowsRead)
{
    co_return co_await readIn(std::move(workspaceId), QStringLiteral("payment_id"), std::move(paymentIds),
                              std::move(rowsRead));
}

QCoro::Task<QList<PaymentAllocation>>
SupabasePaymentAllocationRepository::getAllocationsForCharges(QString workspaceId, QStringList chargeIds)
{
    co_return co_await readIn(std::move(workspaceId), QStringLiteral("charge_id"), std::move(chargeIds));
}

QCoro::Task<QList<PaymentAllocation>>
SupabasePaymentAllocationRepository::getAllocationsForWorkspace(QString workspaceId)
{
    co_return co_await readEqual(QStringLiteral("workspace_id"), std::move(workspaceId));
}
