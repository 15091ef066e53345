/*
 * Reads and writes unit rows over one client and turns the answered rows into RentalUnit values
 * with one shared selection and reader. The four calls that return units build their query first
 * and then pass it, wrapped in a mapping task, to a guard that also receives messageFor. Reads go
 * through guarded and writes through guardedWrite, both with UnitFailure as the failure type. The
 * client is held by reference, so it must outlive the repository and any call still in progress.
 */
#include "production/supabase/repositories/supabase_unit_repository.h"

#include "platform/supabase/backend_error.h"
#include "platform/supabase/supabase_client.h"
#include "production/repositories/unit_failure.h"
#include "production/supabase/mappers/unit_mapper.h"
#include "production/supabase/repositories/archive_row.h"
#include "production/supabase/repositories/error_message_rules.h"
#include "production/supabase/repositories/guarded_call.h"
#include "production/supabase/repositories/keyed_writes.h"
#include "production/supabase/repositories/row_requests.h"

namespace {

const QString kUnitTable = QStringLiteral("units");
const QString kUnitSelection = QString::fromLatin1(SupabaseUnitRepository::kSelection);

// The reader that takes the property's name and type from the embedded `properties` object
// (unitFromRow is overloaded, so it is named once here).
RentalUnit unitOfRow(const Json& row)
{
    return unitFromRow(row);
}

} // namespace

SupabaseUnitRepository::SupabaseUnitRepository(SupabaseClient& client)
    : m_client(client)
{
}

QString SupabaseUnitRepository::messageFor(const BackendError& error)
{
    // The codes are PostgreSQL error codes, tested from top to bottom with the first match
    // winning. A check violation (23514) says too little by its code alone, so the message must
    // also name the constraint: one naming units_archive_active_tenancy gives the active tenancy
    // sentence, while one that matches no test ends at the fallback.
    if (error.code() == QLatin1String("42501"))
        return QString::fromLatin1(RepositoryFailure::kPermissionMessage);
    if (error.code() == QLatin1String("23505"))
        return QString::fromLatin1(kDuplicateLabelMessage);
    if (error.code() == QLatin1String("23514") && error.message().contains(QLatin1String(kArchiveRefusal)))
        return QString::fromUtf8(UnitFailure::kActiveTenancyMessage);
    // Matches by a part of the constraint's name, so a new amount bound gets this sentence only if
    // its name contains _bound_chk.
    if (error.code() == QLatin1String(kAmountBoundRule.code) && error.message().contains(QLatin1String("_bound_chk")))
        return QString::fromUtf8(kAmountBoundRule.sentence);
    if (error.code() == QLatin1String("P0001") && error.message().contains(QLatin1String(kKeyUsedForOtherValues)))
        return QString::fromLatin1(kKeyUsedMessage);
    return QString::fromLatin1(kFallbackMessage);
}

QCoro::Task<QList<RentalUnit>> SupabaseUnitRepository::getUnits(QString workspaceId, std::optional<QString> propertyId)
{
    PostgrestQuery query = m_client.from(kUnitTable).select(kUnitSelection);
    // Archived units are left out of the list. getUnit has no such filter, so looking up an id
    // does not exclude an archived unit.
    query.eq(QStringLiteral("workspace_id"), workspaceId).isNull(QStringLiteral("archived_at"));
    if (propertyId)
        query.eq(QStringLiteral("property_id"), *propertyId);
    query.order(QStringLiteral("created_at"));
    co_return co_await guarded<UnitFailure>(&messageFor, mappedRows(std::move(query), &unitOfRow));
}

QCoro::Task<std::optional<RentalUnit>> SupabaseUnitRepository::getUnit(QString unitId)
{
    PostgrestQuery query = m_client.from(kUnitTable).select(kUnitSelection).eq(QStringLiteral("id"), unitId);
    co_return co_await guarded<UnitFailure>(&messageFor, mappedOptionalRow(std::move(query), &unitOfRow));
}

QCoro::Task<RentalUnit> SupabaseUnitRepository::createUnit(QString label, qint64 monthlyRent, QString propertyId,
                                                           QString workspaceId, std::optional<QString> requestKey)
{
    Json values = Json::object();
    values["workspace_id"] = textValue(workspaceId);
    values["property_id"] = textValue(propertyId);
    // Merged after the two ids, so a key of the same name coming from unitToRow would replace
    // them.
    values.update(unitToRow(label, monthlyRent));
    PostgrestQuery query =
        m_client.from(kUnitTable).insertOnce(withRowId(requestKeyOr(requestKey), values)).select(kUnitSelection);
    co_return co_await guardedWrite<UnitFailure>(&messageFor, mappedSingleRow(std::move(query), &unitOfRow));
}

QCoro::Task<RentalUnit> SupabaseUnitRepository::updateUnit(QString unitId, QString label, qint64 monthlyRent)
{
    // Label and rent are all that is passed on, so a unit cannot change its property or workspace
    // here. The id filter confines the update to one unit; without it the request would address
    // the whole table.
    PostgrestQuery query = m_client.from(kUnitTable)
                               .update(unitToRow(label, monthlyRent))
                               .select(kUnitSelection)
                               .eq(QStringLiteral("id"), unitId);
    co_return co_await guardedWrite<UnitFailure>(&messageFor, mappedSingleRow(std::move(query), &unitOfRow));
}

QCoro::Task<void> SupabaseUnitRepository::archiveUnit(QString unitId)
{
    // Nothing is checked beforehand: the refusal for an active tenancy comes from the back end as
    // an error that messageFor recognises by kArchiveRefusal.
    co_await guardedWrite<UnitFailure>(&messageFor, archiveRow(m_client, kUnitTable, std::move(unitId)));
}
