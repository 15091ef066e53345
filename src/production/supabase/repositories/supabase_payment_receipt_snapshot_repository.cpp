#include "production/supabase/repositories/supabase_payment_receipt_snapshot_repository.h"

#include "platform/supabase/supabase_client.h"
#include "production/repositories/payment_receipt_snapshot_failure.h"
#include "production/supabase/mappers/payment_mapper.h"
#include "production/supabase/repositories/error_message_rules.h"
#include "production/supabase/repositories/guarded_call.h"

namespace {

constexpr ErrorMessageRule kRules[] = {
    {"42501", {}, "You don't have permission to view that receipt."},
};
constexpr const char* kFallback = "Something went wrong loading this receipt. Please try again.";

QCoro::Task<std::optional<PaymentReceiptSnapshot>> fetchSnapshot(SupabaseClient& client, QString paymentId)
{
    PostgrestQuery query = client.from(QStringLiteral("payment_receipt_snapshots"));
    query.select().eq(QStringLiteral("payment_id"), paymentId);
    const std::optional<Json> row = co_await query.maybeSingle();
    if (!row)
        co_return std::nullopt;
    co_return paymentReceiptSnapshotFromRow(*row);
}

} // namespace

SupabasePaymentReceiptSnapshotRepository::SupabasePaymentReceiptSnapshotRepository(SupabaseClient& client)
    : m_client(client)
{
}

QString SupabasePaymentReceiptSnapshotRepository::messageFor(const BackendError& error)
{
    return chooseErrorMessage(error, kRules, kFallback);
}

QCoro::Task<std::optional<PaymentReceiptSnapshot>>
SupabasePaymentReceiptSnapshotRepository::getSnapshot(QString paymentId)
{
    co_return co_await guarded<PaymentReceiptSnapshotFailure>(&messageFor,
                                                              fetchSnapshot(m_client, std::move(paymentId)));
}
