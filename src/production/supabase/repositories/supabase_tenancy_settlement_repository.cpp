#include "production/supabase/repositories/supabase_tenancy_settlement_repository.h"

#include "platform/supabase/supabase_client.h"
#include "production/repositories/tenancy_settlement_failure.h"
#include "production/supabase/backend_date.h"
#include "production/supabase/mappers/row_reading.h"
#include "production/supabase/mappers/settlement_mapper.h"
#include "production/supabase/repositories/error_message_rules.h"
#include "production/supabase/repositories/guarded_call.h"
#include "production/supabase/repositories/keyed_writes.h"
#include "production/supabase/repositories/row_requests.h"

#include <string>

namespace {

constexpr ErrorMessageRule kTenancySettlementRules[] = {
    {"42501", {}, RepositoryFailure::kPermissionMessage},
    {"P0001", {"is not active"}, "This tenancy is no longer active and cannot be settled again."},
    {"P0001", {"already been settled"}, "This tenancy has already been settled."},
    {"P0001", {"is in the future"}, TenancySettlementFailure::kMoveOutInFutureMessage},
    {"P0001", {"before this tenancy"}, TenancySettlementFailure::kMoveOutBeforeStartMessage},
    {"P0001",
     {"exceeds available deposit balance"},
     "That amount is more than this deposit's remaining balance.",
     true},
    {"P0001", {"must not be negative"}, "Enter a valid deposit amount."},
    {"P0001",
     {"duplicate", "deposit allocation"},
     "That allocation was submitted twice — please reload and try again."},
    {"P0001",
     {"no current-cycle rent liability"},
     "There is no current-cycle rent charge to apply a deposit to.",
     true},
    {"P0001",
     {"exceeds current-cycle rent"},
     "That amount is more than the current cycle's remaining rent balance.",
     true},
    {"P0001",
     {"does not belong to this tenancy"},
     "That charge could not be found for this tenancy. Please reload and try again.",
     true},
    {"P0001",
     {"exceeds", "real outstanding"},
     "That amount is more than this charge's remaining outstanding balance.",
     true},
    {"P0001", {"via is_current_cycle"}, "Please reload and try again.", true},
    {"P0001", {kKeyUsedForOtherValues}, "This tenancy was already settled with other figures."},
    {"P0001", {"not found"}, "That could not be found. Please try again."},
};
constexpr const char* kTenancySettlementFallback = "Something went wrong settling this tenancy. Please try again.";

QCoro::Task<SettlementPreview> callPreview(SupabaseClient& client, Json parameters)
{
    const Json rows = co_await client.rpc(QStringLiteral("preview_tenancy_settlement"), std::move(parameters));
    if (!rows.is_array() || rows.size() != 1) {
        throw RowTypeError("preview_tenancy_settlement: expected exactly one row, got " +
                           (rows.is_array() ? std::to_string(rows.size()) + " rows" : std::string(rows.type_name())));
    }
    co_return settlementPreviewFromRow(rows.front());
}

QCoro::Task<TenancySettlement> callSettle(SupabaseClient& client, Json parameters)
{
    co_return tenancySettlementFromRow(
        co_await client.rpc(QStringLiteral("settle_tenancy_move_out"), std::move(parameters)));
}

QCoro::Task<QList<SettlementStatementLine>> callStatementLines(SupabaseClient& client, Json parameters)
{
    co_return mapRows(co_await client.rpc(QStringLiteral("get_settlement_statement_lines"), std::move(parameters)),
                      settlementStatementLineFromRow);
}

} // namespace

SupabaseTenancySettlementRepository::SupabaseTenancySettlementRepository(SupabaseClient& client)
    : m_client(client)
{
}

QString SupabaseTenancySettlementRepository::messageFor(const BackendError& error)
{
    return chooseErrorMessage(error, kTenancySettlementRules, kTenancySettlementFallback);
}

std::pair<QString, RepositoryFailure::Kind> SupabaseTenancySettlementRepository::refusalFor(const BackendError& error)
{
    return chooseRefusal(error, kTenancySettlementRules, kTenancySettlementFallback);
}

Json SupabaseTenancySettlementRepository::settleParameters(const QString& workspaceId, const QString& tenancyId,
                                                           const QDate& moveOutDate,
                                                           const QList<DepositAllocationLine>& depositAllocations,
                                                           const std::optional<QString>& requestKey)
{
    Json lines = Json::array();
    for (const DepositAllocationLine& allocation : depositAllocations) {
        Json line = Json::object();
        line["is_current_cycle"] = allocation.isCurrentCycle;
        line["charge_id"] = optionalTextValue(allocation.chargeId);
        line["amount_minor_units"] = allocation.amountMinorUnits;
        lines.push_back(std::move(line));
    }
    Json parameters = Json::object();
    parameters["p_workspace_id"] = textValue(workspaceId);
    parameters["p_tenancy_id"] = textValue(tenancyId);
    parameters["p_move_out_date"] = textValue(dateOnly(moveOutDate));
    parameters["p_other_charges"] = Json::array();
    parameters["p_deposit_allocations"] = std::move(lines);
    if (requestKey)
        parameters["p_settlement_id"] = textValue(*requestKey);
    return parameters;
}

QCoro::Task<SettlementPreview>
SupabaseTenancySettlementRepository::previewSettlement(QString workspaceId, QString tenancyId, QDate moveOutDate)
{
    Json parameters = Json::object();
    parameters["p_workspace_id"] = textValue(workspaceId);
    parameters["p_tenancy_id"] = textValue(tenancyId);
    parameters["p_move_out_date"] = textValue(dateOnly(moveOutDate));
    co_return co_await guarded<TenancySettlementFailure>(&messageFor, callPreview(m_client, std::move(parameters)));
}

QCoro::Task<TenancySettlement>
SupabaseTenancySettlementRepository::settleMoveOut(QString workspaceId, QString tenancyId, QDate moveOutDate,
                                                   QList<DepositAllocationLine> depositAllocations,
                                                   std::optional<QString> requestKey)
{
    co_return co_await guardedWrite<TenancySettlementFailure>(
        &refusalFor, callSettle(m_client, settleParameters(workspaceId, tenancyId, moveOutDate, depositAllocations,
                                                           requestKeyOr(requestKey))));
}

QCoro::Task<std::optional<TenancySettlement>> SupabaseTenancySettlementRepository::getSettlement(QString workspaceId,
                                                                                                 QString tenancyId)
{
    PostgrestQuery query = m_client.from(QStringLiteral("tenancy_settlements"));
    query.select().eq(QStringLiteral("workspace_id"), workspaceId).eq(QStringLiteral("tenancy_id"), tenancyId);
    co_return co_await guarded<TenancySettlementFailure>(
        &messageFor, mappedOptionalRow(std::move(query), &tenancySettlementFromRow));
}

QCoro::Task<QList<SettlementStatementLine>> SupabaseTenancySettlementRepository::getStatementLines(QString workspaceId,
                                                                                                   QString settlementId)
{
    Json parameters = Json::object();
    parameters["p_workspace_id"] = textValue(workspaceId);
    parameters["p_settlement_id"] = textValue(settlementId);
    co_return co_await guarded<TenancySettlementFailure>(&messageFor,
                                                         callStatementLines(m_client, std::move(parameters)));
}
