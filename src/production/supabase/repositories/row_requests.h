#pragma once

#include "platform/supabase/json_bytes.h"
#include "platform/supabase/list_parts.h"
#include "platform/supabase/postgrest_query.h"
#include "production/repositories/rows_read.h"
#include "production/supabase/mappers/row_reading.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <type_traits>

// Runs a built query of the data interface and maps what it returns with a row mapper
// (`Entity fromRow(const Json&)`). Meant to run inside a repository's guarded block:
//   co_return co_await guarded<UnitFailure>(&messageFor, mappedRows(std::move(query), &unitFromRow));

// Every row of a list read; one bad row fails the whole read. Each row is mapped as its answer
// arrives, so a long list is never held as JSON whole; `rowsRead` is told how many have come after
// each one.
template <typename FromRow, typename Entity = std::invoke_result_t<FromRow, const Json&>>
QCoro::Task<QList<Entity>> mappedRows(PostgrestQuery query, FromRow fromRow, RowsRead rowsRead = {})
{
    ListParts<Entity> entities;
    qsizetype taken = 0;
    PostgrestQuery::RowSink take = [&entities, &fromRow, &taken, &rowsRead](std::size_t part, const Json& row) {
        entities.add(part, fromRow(row));
        if (rowsRead)
            rowsRead(++taken);
    };
    std::function<void()> restart = [&entities, &taken, &rowsRead] {
        entities.clear();
        taken = 0;
        if (rowsRead)
            rowsRead(0);
    };
    QCoro::Task<void> reading = query.forEachRow(std::move(take), std::move(restart));
    co_await std::move(reading);
    co_return std::move(entities).joined();
}

// At most one row: nothing when there is none.
template <typename FromRow, typename Entity = std::invoke_result_t<FromRow, const Json&>>
QCoro::Task<std::optional<Entity>> mappedOptionalRow(PostgrestQuery query, FromRow fromRow)
{
    const std::optional<Json> row = co_await query.maybeSingle();
    if (!row)
        co_return std::nullopt;
    co_return fromRow(*row);
}

// Exactly one row, as every insert and update returns it.
template <typename FromRow, typename Entity = std::invoke_result_t<FromRow, const Json&>>
QCoro::Task<Entity> mappedSingleRow(PostgrestQuery query, FromRow fromRow)
{
    const Json row = co_await query.single();
    co_return fromRow(row);
}
