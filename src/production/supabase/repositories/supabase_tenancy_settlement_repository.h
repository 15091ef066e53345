#pragma once

#include "platform/supabase/json_bytes.h"
#include "production/repositories/repository_failure.h"
#include "production/repositories/tenancy_settlement_repository.h"

#include <utility>

class BackendError;
class SupabaseClient;

// TenancySettlementRepository over the back end: the server functions preview_tenancy_settlement,
// settle_tenancy_move_out and get_settlement_statement_lines, and the table tenancy_settlements for
// a settlement booked already.
class SupabaseTenancySettlementRepository : public TenancySettlementRepository {
public:
    explicit SupabaseTenancySettlementRepository(SupabaseClient& client);

    QCoro::Task<SettlementPreview> previewSettlement(QString workspaceId, QString tenancyId,
                                                     QDate moveOutDate) override;
    QCoro::Task<TenancySettlement> settleMoveOut(QString workspaceId, QString tenancyId, QDate moveOutDate,
                                                 QList<DepositAllocationLine> depositAllocations,
                                                 std::optional<QString> requestKey = std::nullopt) override;
    QCoro::Task<std::optional<TenancySettlement>> getSettlement(QString workspaceId, QString tenancyId) override;
    QCoro::Task<QList<SettlementStatementLine>> getStatementLines(QString workspaceId, QString settlementId) override;

    // The parameters of settle_tenancy_move_out, in the order they are sent; the key last, when given.
    static Json settleParameters(const QString& workspaceId, const QString& tenancyId, const QDate& moveOutDate,
                                 const QList<DepositAllocationLine>& depositAllocations,
                                 const std::optional<QString>& requestKey = std::nullopt);

    // The sentence of a TenancySettlementFailure for a back-end error (all three operations).
    static QString messageFor(const BackendError& error);
    // The same, and whether it refuses the settlement because the figures it was based on changed.
    static std::pair<QString, RepositoryFailure::Kind> refusalFor(const BackendError& error);

private:
    SupabaseClient& m_client;
};
