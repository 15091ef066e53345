#include "production/supabase/repositories/supabase_tenant_repository.h"

#include "platform/supabase/backend_error.h"
#include "platform/supabase/supabase_client.h"
#include "production/repositories/tenant_failure.h"
#include "production/supabase/mappers/tenant_mapper.h"
#include "production/supabase/repositories/archive_row.h"
#include "production/supabase/repositories/guarded_call.h"
#include "production/supabase/repositories/keyed_writes.h"
#include "production/supabase/repositories/row_requests.h"

namespace {

const QString kTenantTable = QStringLiteral("tenants");
const QString kTenantSelection = QString::fromLatin1(SupabaseTenantRepository::kSelection);

// Asks for at most one active tenancy of the tenant: a tenant with several makes the read
// itself fail, so nothing is archived then either.
QCoro::Task<void> archiveWithoutActiveTenancy(SupabaseClient& client, QString tenantId)
{
    const PostgrestQuery check = client.from(QStringLiteral("tenancies"))
                                     .select(QStringLiteral("id"))
                                     .eq(QStringLiteral("tenant_id"), tenantId)
                                     .eq(QStringLiteral("state"), QStringLiteral("active"));
    if (co_await check.maybeSingle())
        throw TenantFailure(QString::fromLatin1(SupabaseTenantRepository::kActiveTenancyMessage));
    co_await archiveRow(client, kTenantTable, tenantId);
}

} // namespace

SupabaseTenantRepository::SupabaseTenantRepository(SupabaseClient& client)
    : m_client(client)
{
}

QString SupabaseTenantRepository::messageFor(const BackendError& error)
{
    if (error.code() == QLatin1String("42501"))
        return QString::fromLatin1(RepositoryFailure::kPermissionMessage);
    if (error.code() == QLatin1String("P0001") && error.message().contains(QLatin1String(kKeyUsedForOtherValues)))
        return QString::fromLatin1(kKeyUsedMessage);
    return QString::fromLatin1(kFallbackMessage);
}

QCoro::Task<QList<Tenant>> SupabaseTenantRepository::getTenants(QString workspaceId)
{
    PostgrestQuery query = m_client.from(kTenantTable).select(kTenantSelection);
    query.eq(QStringLiteral("workspace_id"), workspaceId)
        .isNull(QStringLiteral("archived_at"))
        .order(QStringLiteral("created_at"));
    co_return co_await guarded<TenantFailure>(&messageFor, mappedRows(std::move(query), &tenantFromRow));
}

QCoro::Task<std::optional<Tenant>> SupabaseTenantRepository::getTenant(QString tenantId)
{
    PostgrestQuery query = m_client.from(kTenantTable).select(kTenantSelection).eq(QStringLiteral("id"), tenantId);
    co_return co_await guarded<TenantFailure>(&messageFor, mappedOptionalRow(std::move(query), &tenantFromRow));
}

QCoro::Task<Tenant> SupabaseTenantRepository::createTenant(QString fullName, std::optional<QString> phone,
                                                           QString workspaceId, std::optional<QString> requestKey)
{
    Json values = Json::object();
    values["workspace_id"] = textValue(workspaceId);
    values.update(tenantToRow(fullName, phone));
    PostgrestQuery query =
        m_client.from(kTenantTable).insertOnce(withRowId(requestKeyOr(requestKey), values)).select(kTenantSelection);
    co_return co_await guardedWrite<TenantFailure>(&messageFor, mappedSingleRow(std::move(query), &tenantFromRow));
}

QCoro::Task<Tenant> SupabaseTenantRepository::updateTenant(QString tenantId, QString fullName,
                                                           std::optional<QString> phone)
{
    PostgrestQuery query = m_client.from(kTenantTable)
                               .update(tenantToRow(fullName, phone))
                               .select(kTenantSelection)
                               .eq(QStringLiteral("id"), tenantId);
    co_return co_await guardedWrite<TenantFailure>(&messageFor, mappedSingleRow(std::move(query), &tenantFromRow));
}

QCoro::Task<void> SupabaseTenantRepository::archiveTenant(QString tenantId)
{
    co_await guardedWrite<TenantFailure>(&messageFor, archiveWithoutActiveTenancy(m_client, std::move(tenantId)));
}
