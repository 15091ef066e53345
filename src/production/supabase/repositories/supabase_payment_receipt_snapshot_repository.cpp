#include "production/supabase/repositories/supabase_payment_receipt_snapshot_repository.h"

#include "platform/supabase/supabase_client.h"
#include "production/repositories/payment_receipt_snapshot_failure.h"
#include "production/supabase/mappers/payment_mapper.h"
#include "production/supabase/mappers/row_reading.h"
#include "production/supabase/repositories/error_message_rules.h"
#include "production/supabase/repositories/guarded_call.h"
#include "production/supabase/repositories/row_requests.h"

#include <utility>

namespace {

constexpr ErrorMessageRule kPaymentReceiptSnapshotRules[] = {
    {"42501", {}, "You don't have permission to view that receipt."},
};
constexpr const char* kPaymentReceiptSnapshotFallback = "Something went wrong loading this receipt. Please try again.";

using PaymentReceipt = std::pair<QString, PaymentReceiptSnapshot>;

PaymentReceipt paymentReceiptFromRow(const Json& row)
{
    PaymentReceiptSnapshot snapshot = paymentReceiptSnapshotFromRow(row);
    return {requiredText(row, "payment_id"), std::move(snapshot)};
}

// The receipts a read finds, each under its payment's id (a payment has at most one). Read as a
// list, so that a payment without a receipt is an empty answer, not a refused one.
QCoro::Task<QHash<QString, PaymentReceiptSnapshot>> fetchSnapshots(PostgrestQuery query)
{
    const QList<PaymentReceipt> rows = co_await mappedRows(std::move(query), &paymentReceiptFromRow);
    QHash<QString, PaymentReceiptSnapshot> byPayment;
    byPayment.reserve(rows.size());
    for (const PaymentReceipt& row : rows)
        byPayment.insert(row.first, row.second);
    co_return byPayment;
}

} // namespace

SupabasePaymentReceiptSnapshotRepository::SupabasePaymentReceiptSnapshotRepository(SupabaseClient& client)
    : m_client(client)
{
}

QString SupabasePaymentReceiptSnapshotRepository::messageFor(const BackendError& error)
{
    return chooseErrorMessage(error, kPaymentReceiptSnapshotRules, kPaymentReceiptSnapshotFallback);
}

QCoro::Task<std::optional<PaymentReceiptSnapshot>>
SupabasePaymentReceiptSnapshotRepository::getSnapshot(QString paymentId)
{
    PostgrestQuery query = m_client.from(QStringLiteral("payment_receipt_snapshots"));
    query.select().eq(QStringLiteral("payment_id"), paymentId);
    const QHash<QString, PaymentReceiptSnapshot> found =
        co_await guarded<PaymentReceiptSnapshotFailure>(&messageFor, fetchSnapshots(std::move(query)));
    const auto receipt = found.constFind(paymentId);
    if (receipt == found.cend())
        co_return std::nullopt;
    co_return *receipt;
}

QCoro::Task<QHash<QString, PaymentReceiptSnapshot>>
SupabasePaymentReceiptSnapshotRepository::getSnapshots(QString workspaceId, QStringList paymentIds)
{
    if (paymentIds.isEmpty())
        co_return QHash<QString, PaymentReceiptSnapshot>();
    // A receipt lies in the workspace of its payment, so the workspace filter keeps the same rows;
    // it stays when a list too long for one request is read without the payments' filter.
    PostgrestQuery query = m_client.from(QStringLiteral("payment_receipt_snapshots"));
    query.select().eq(QStringLiteral("workspace_id"), workspaceId).in(QStringLiteral("payment_id"), paymentIds);
    co_return co_await guarded<PaymentReceiptSnapshotFailure>(&messageFor, fetchSnapshots(std::move(query)));
}
