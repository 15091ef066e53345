#pragma once

#include "platform/supabase/json_bytes.h"
#include "production/repositories/payment_repository.h"
#include "production/repositories/repository_failure.h"

#include <utility>

class BackendError;
class SupabaseClient;

// PaymentRepository over the back end: the table payments (read only) and the server function
// record_payment_with_allocations.
class SupabasePaymentRepository : public PaymentRepository {
public:
    explicit SupabasePaymentRepository(SupabaseClient& client);

    QCoro::Task<QList<Payment>> getPayments(QString workspaceId, std::optional<QString> tenancyId = std::nullopt,
                                            RowsRead rowsRead = {}) override;
    QCoro::Task<QList<Payment>> getLatestPayments(QString workspaceId, int count) override;
    QCoro::Task<Payment> recordPaymentWithAllocations(QString workspaceId, QString tenancyId, qint64 amountMinorUnits,
                                                      PaymentMethod method, QDateTime paidAt,
                                                      std::optional<QString> referenceNote,
                                                      QList<PaymentAllocationLine> allocations,
                                                      std::optional<QString> paymentKey = std::nullopt) override;

    // The parameters of record_payment_with_allocations, in the order they are sent; the key only
    // when there is one.
    static Json recordPaymentParameters(const QString& workspaceId, const QString& tenancyId, qint64 amountMinorUnits,
                                        PaymentMethod method, const QDateTime& paidAt,
                                        const std::optional<QString>& referenceNote,
                                        const QList<PaymentAllocationLine>& allocations,
                                        const std::optional<QString>& paymentKey = std::nullopt);

    // The sentence of a PaymentFailure for a back-end error.
    static QString messageFor(const BackendError& error);
    // The same, and whether it refuses the payment because the charges it was split over changed
    // meanwhile (paid or waived elsewhere).
    static std::pair<QString, RepositoryFailure::Kind> refusalFor(const BackendError& error);

private:
    SupabaseClient& m_client;
};
