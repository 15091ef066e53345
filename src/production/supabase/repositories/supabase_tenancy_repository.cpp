#include "production/supabase/repositories/supabase_tenancy_repository.h"

#include "platform/supabase/backend_error.h"
#include "platform/supabase/supabase_client.h"
#include "production/repositories/tenancy_failure.h"
#include "production/supabase/backend_date.h"
#include "production/supabase/mappers/tenancy_mapper.h"
#include "production/supabase/repositories/error_message_rules.h"
#include "production/supabase/repositories/guarded_call.h"
#include "production/supabase/repositories/keyed_writes.h"
#include "production/supabase/repositories/row_requests.h"

namespace {

const QString kTenancyTable = QStringLiteral("tenancies");
const QString kAllColumns = QStringLiteral("*");

// An update of one tenancy that returns the stored row.
PostgrestQuery updateOf(SupabaseClient& client, const QString& tenancyId, Json values)
{
    return client.from(kTenancyTable).update(std::move(values)).select(kAllColumns).eq(QStringLiteral("id"), tenancyId);
}

QCoro::Task<MoneyToSettle> callMoneyToSettle(SupabaseClient& client, Json parameters)
{
    const Json rows = co_await client.rpc(QStringLiteral("tenancy_money_to_settle"), std::move(parameters));
    if (!rows.is_array() || rows.size() != 1)
        throw RowTypeError("tenancy_money_to_settle: expected exactly one row");
    co_return moneyToSettleFromRow(rows.front());
}

} // namespace

SupabaseTenancyRepository::SupabaseTenancyRepository(SupabaseClient& client)
    : m_client(client)
{
}

QString SupabaseTenancyRepository::messageFor(const BackendError& error)
{
    const QString& code = error.code();
    if (code == QLatin1String("42501"))
        return QString::fromLatin1(RepositoryFailure::kPermissionMessage);
    if (code == QLatin1String("23505"))
        return QString::fromLatin1(kActiveTenancyExistsMessage);
    if (code == QLatin1String("23514")) {
        if (error.message().contains(QLatin1String("_bound_chk"), Qt::CaseSensitive))
            return QString::fromUtf8(kAmountBoundRule.sentence);
        if (error.message().contains(QLatin1String("tenancies_due_day_range_chk"), Qt::CaseSensitive))
            return QString::fromLatin1(kDueDayMessage);
        return QString::fromLatin1(kEndBeforeStartMessage);
    }
    if (code == QLatin1String("P0001")) {
        const QString& message = error.message();
        if (message.contains(QLatin1String("is not active")) || message.contains(QLatin1String("has ended and cannot")))
            return QString::fromLatin1(kAlreadyEndedMessage);
        if (message.contains(QLatin1String("before this tenancy started")))
            return QString::fromLatin1(kEndBeforeStartMessage);
        if (message.contains(QLatin1String(kKeyUsedForOtherValues)))
            return QString::fromLatin1(kKeyUsedMessage);
        if (message.contains(QLatin1String("is after today")))
            return QString::fromLatin1(kEndAfterTodayMessage);
        if (message.contains(QLatin1String("holds money to settle")))
            return QString::fromUtf8(kMoneyToSettleMessage);
        if (message.contains(QLatin1String("its end date cannot change")))
            return QString::fromLatin1(kAlreadyEndedMessage);
    }
    return QString::fromLatin1(kFallbackMessage);
}

QCoro::Task<QList<Tenancy>> SupabaseTenancyRepository::getTenancies(QString workspaceId, std::optional<QString> unitId)
{
    PostgrestQuery query =
        m_client.from(kTenancyTable).select(kAllColumns).eq(QStringLiteral("workspace_id"), workspaceId);
    if (unitId)
        query.eq(QStringLiteral("unit_id"), *unitId);
    query.order(QStringLiteral("created_at"));
    co_return co_await guarded<TenancyFailure>(&messageFor, mappedRows(std::move(query), &tenancyFromRow));
}

QCoro::Task<std::optional<Tenancy>> SupabaseTenancyRepository::getTenancy(QString tenancyId)
{
    PostgrestQuery query = m_client.from(kTenancyTable).select(kAllColumns).eq(QStringLiteral("id"), tenancyId);
    co_return co_await guarded<TenancyFailure>(&messageFor, mappedOptionalRow(std::move(query), &tenancyFromRow));
}

QCoro::Task<Tenancy> SupabaseTenancyRepository::startTenancy(QString unitId, QString tenantId, QDate startDate,
                                                             qint64 agreedRentMinorUnits, std::optional<int> dueDay,
                                                             QString workspaceId, std::optional<QString> requestKey)
{
    Json values = Json::object();
    values["workspace_id"] = textValue(workspaceId);
    values.update(tenancyToStartRow(unitId, tenantId, startDate, agreedRentMinorUnits, dueDay));
    PostgrestQuery query =
        m_client.from(kTenancyTable).insertOnce(withRowId(requestKeyOr(requestKey), values)).select(kAllColumns);
    co_return co_await guardedWrite<TenancyFailure>(&messageFor, mappedSingleRow(std::move(query), &tenancyFromRow));
}

QCoro::Task<Tenancy> SupabaseTenancyRepository::endTenancy(QDate endDate, QString tenancyId)
{
    co_return co_await guardedWrite<TenancyFailure>(
        &messageFor, mappedSingleRow(updateOf(m_client, tenancyId, tenancyToEndRow(endDate)), &tenancyFromRow));
}

QCoro::Task<Tenancy> SupabaseTenancyRepository::setPlannedMoveOutDate(std::optional<QDate> date, QString tenancyId)
{
    Json values = Json::object();
    values["planned_move_out_date"] = date ? textValue(dateOnly(*date)) : Json(nullptr);
    co_return co_await guardedWrite<TenancyFailure>(
        &messageFor, mappedSingleRow(updateOf(m_client, tenancyId, std::move(values)), &tenancyFromRow));
}

QCoro::Task<MoneyToSettle> SupabaseTenancyRepository::getMoneyToSettle(QString workspaceId, QString tenancyId,
                                                                       QDate endDate)
{
    Json parameters = Json::object();
    parameters["p_workspace_id"] = textValue(workspaceId);
    parameters["p_tenancy_id"] = textValue(tenancyId);
    parameters["p_end_date"] = textValue(dateOnly(endDate));
    co_return co_await guarded<TenancyFailure>(&messageFor, callMoneyToSettle(m_client, std::move(parameters)));
}
