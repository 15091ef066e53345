#include "production/supabase/repositories/supabase_property_repository.h"

#include "platform/supabase/backend_error.h"
#include "platform/supabase/supabase_client.h"
#include "production/repositories/property_failure.h"
#include "production/supabase/mappers/property_mapper.h"
#include "production/supabase/repositories/archive_row.h"
#include "production/supabase/repositories/guarded_call.h"
#include "production/supabase/repositories/keyed_writes.h"
#include "production/supabase/repositories/row_requests.h"

namespace {

const QString kTable = QStringLiteral("properties");
const QString kSelection = QString::fromLatin1(SupabasePropertyRepository::kSelection);

} // namespace

SupabasePropertyRepository::SupabasePropertyRepository(SupabaseClient& client)
    : m_client(client)
{
}

QString SupabasePropertyRepository::messageFor(const BackendError& error)
{
    if (error.code() == QLatin1String("42501"))
        return QString::fromLatin1(RepositoryFailure::kPermissionMessage);
    if (error.code() == QLatin1String("23514") && error.message().contains(QLatin1String(kArchiveRefusal)))
        return QString::fromUtf8(PropertyFailure::kOccupiedUnitsMessage);
    if (error.code() == QLatin1String("P0001") && error.message().contains(QLatin1String(kKeyUsedForOtherValues)))
        return QString::fromLatin1(kKeyUsedMessage);
    return QString::fromLatin1(kFallbackMessage);
}

QCoro::Task<QList<Property>> SupabasePropertyRepository::getProperties(QString workspaceId)
{
    PostgrestQuery query = m_client.from(kTable).select(kSelection);
    query.eq(QStringLiteral("workspace_id"), workspaceId)
        .isNull(QStringLiteral("archived_at"))
        .order(QStringLiteral("created_at"));
    co_return co_await guarded<PropertyFailure>(&messageFor, mappedRows(std::move(query), &propertyFromRow));
}

QCoro::Task<std::optional<Property>> SupabasePropertyRepository::getProperty(QString propertyId)
{
    PostgrestQuery query = m_client.from(kTable).select(kSelection).eq(QStringLiteral("id"), propertyId);
    co_return co_await guarded<PropertyFailure>(&messageFor, mappedOptionalRow(std::move(query), &propertyFromRow));
}

QCoro::Task<Property> SupabasePropertyRepository::createProperty(QString name, PropertyType type,
                                                                 std::optional<QString> location, QString workspaceId,
                                                                 std::optional<QString> requestKey)
{
    Json values = Json::object();
    values["workspace_id"] = textValue(workspaceId);
    values.update(propertyToRow(name, type, location));
    PostgrestQuery query =
        m_client.from(kTable).insertOnce(withRowId(requestKeyOr(requestKey), values)).select(kSelection);
    co_return co_await guardedWrite<PropertyFailure>(&messageFor, mappedSingleRow(std::move(query), &propertyFromRow));
}

QCoro::Task<Property> SupabasePropertyRepository::updateProperty(QString propertyId, QString name, PropertyType type,
                                                                 std::optional<QString> location)
{
    PostgrestQuery query = m_client.from(kTable)
                               .update(propertyToRow(name, type, location))
                               .select(kSelection)
                               .eq(QStringLiteral("id"), propertyId);
    co_return co_await guardedWrite<PropertyFailure>(&messageFor, mappedSingleRow(std::move(query), &propertyFromRow));
}

QCoro::Task<void> SupabasePropertyRepository::archiveProperty(QString propertyId)
{
    co_await guardedWrite<PropertyFailure>(&messageFor, archiveRow(m_client, kTable, std::move(propertyId)));
}
