/*
 * Reads the tables, foreign keys and functions of the `public` schema with one query and turns its
 * JSON answer into a CatalogSnapshot, the newest of which stays in memory. current() answers from
 * that copy and loads only when there is none; refreshedSince() also loads when the copy is too
 * old for the caller. Snapshots go out as shared pointers to const, so a caller keeps its own
 * while a newer one takes its place. m_loadMutex lets one load run at a time and is taken before
 * m_mutex, which guards just the pointer.
 */
#include "schema_catalog.h"

#include <nlohmann/json.hpp>

namespace ulmora::backend {

namespace {

// One round trip: the whole exposed schema as one JSON document.
constexpr const char* kCatalogQuery = R"SQL(
select json_build_object(
  'tables', coalesce((
    select json_agg(json_build_object(
      'name', c.relname,
      'columns', (select coalesce(json_agg(json_build_object('name', a.attname,
                                                  'type', format_type(a.atttypid, a.atttypmod))
                                           order by a.attnum), '[]'::json)
                  from pg_attribute a
                  where a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped),
      'primary_key', (select coalesce(json_agg(a.attname order by u.n), '[]'::json)
                      from pg_constraint k cross join unnest(k.conkey) with ordinality u(attnum, n)
                      join pg_attribute a on a.attrelid = k.conrelid and a.attnum = u.attnum
                      where k.conrelid = c.oid and k.contype = 'p')))
    from pg_class c
    where c.relnamespace = 'public'::regnamespace and c.relkind in ('r', 'v', 'm', 'p', 'f')), '[]'::json),
  'foreign_keys', coalesce((
    select json_agg(json_build_object(
      'name', k.conname,
      'table', src.relname,
      'columns', (select json_agg(a.attname order by u.n) from unnest(k.conkey) with ordinality u(attnum, n)
                  join pg_attribute a on a.attrelid = k.conrelid and a.attnum = u.attnum),
      'referenced_table', dst.relname,
      'referenced_columns', (select json_agg(a.attname order by u.n) from unnest(k.confkey) with ordinality u(attnum, n)
                  join pg_attribute a on a.attrelid = k.confrelid and a.attnum = u.attnum)))
    from pg_constraint k
    join pg_class src on src.oid = k.conrelid
    join pg_class dst on dst.oid = k.confrelid
    where k.contype = 'f' and src.relnamespace = 'public'::regnamespace
      and dst.relnamespace = 'public'::regnamespace), '[]'::json),
  'functions', coalesce((
    select json_agg(json_build_object(
      'name', p.proname,
      'arg_names', coalesce(p.proargnames, '{}'),
      'arg_modes', coalesce(p.proargmodes::text[], '{}'),
      'arg_types', (select coalesce(json_agg(format_type(t.oid_, null) order by t.n), '[]'::json)
                    from unnest(coalesce(p.proallargtypes, p.proargtypes::oid[])) with ordinality t(oid_, n)),
      'defaults', p.pronargdefaults,
      'returns_set', p.proretset,
      'return_kind', rt.typtype,
      'return_type', format_type(p.prorettype, null),
      'out_args', (select count(*) from unnest(coalesce(p.proargmodes::text[], '{}')) m where m in ('o', 't', 'b'))))
    from pg_proc p
    join pg_type rt on rt.oid = p.prorettype
    where p.pronamespace = 'public'::regnamespace and p.prokind = 'f'), '[]'::json))::text
)SQL";

// An element that is not a string becomes an empty one instead of being dropped, because
// functionFrom() matches names, modes and types by index.
std::vector<std::string> strings(const nlohmann::json& array)
{
    std::vector<std::string> out;
    if (array.is_array())
        for (const auto& v : array)
            out.push_back(v.is_string() ? v.get<std::string>() : std::string());
    return out;
}

FunctionInfo functionFrom(const nlohmann::json& f)
{
    FunctionInfo info;
    info.name = f["name"].get<std::string>();
    const auto names = strings(f["arg_names"]);
    const auto modes = strings(f["arg_modes"]);
    const auto types = strings(f["arg_types"]);
    // PostgreSQL stores no modes when every argument is a plain input, hence the "i" for a missing
    // one. Modes i, o, i with types integer, text, boolean leave integer and boolean.
    for (std::size_t i = 0; i < types.size(); ++i) {
        const std::string mode = i < modes.size() ? modes[i] : "i";
        if (mode != "i" && mode != "b" && mode != "v")
            continue;
        info.arguments.push_back({i < names.size() ? names[i] : std::string(), types[i], false});
    }
    // Defaults belong to the last input arguments: with 3 arguments and 2 defaults, indexes 2 and
    // 1 are marked. Outputs must be gone by now, or the count would fall on the wrong arguments.
    const int defaults = f["defaults"].get<int>();
    for (int d = 0; d < defaults && d < static_cast<int>(info.arguments.size()); ++d)
        info.arguments[info.arguments.size() - 1 - static_cast<std::size_t>(d)].hasDefault = true;
    info.returnsSet = f["returns_set"].get<bool>();
    const std::string kind = f["return_kind"].get<std::string>();
    const std::string type = f["return_type"].get<std::string>();
    // `returns table(id integer, name text)` has type record and 2 output arguments, so it is
    // Composite; a single integer output makes the return type integer, so Scalar. Void is tested
    // first, as it would otherwise end up as Scalar.
    if (type == "void")
        info.returns = FunctionInfo::Returns::Void;
    else if (kind == "c" || (type == "record" && f["out_args"].get<int>() > 0))
        info.returns = FunctionInfo::Returns::Composite;
    else
        info.returns = FunctionInfo::Returns::Scalar;
    return info;
}

} // namespace

const ColumnInfo* TableInfo::column(const std::string& wanted) const
{
    for (const auto& c : columns)
        if (c.name == wanted)
            return &c;
    return nullptr;
}

const TableInfo* CatalogSnapshot::table(const std::string& name) const
{
    const auto it = tables.find(name);
    return it == tables.end() ? nullptr : &it->second;
}

// With a key from orders to customers, parent orders gets toOne true and parent customers gets
// false. Several keys between two tables give several entries. The results point into foreignKeys,
// so they last no longer than the snapshot.
std::vector<Relationship> CatalogSnapshot::relationships(const std::string& parent, const std::string& child) const
{
    std::vector<Relationship> out;
    for (const auto& fk : foreignKeys) {
        if (fk.table == parent && fk.referencedTable == child)
            out.push_back({&fk, true});
        else if (fk.table == child && fk.referencedTable == parent)
            out.push_back({&fk, false});
    }
    return out;
}

SchemaCatalog::SchemaCatalog(PgConnectionPool& pool)
    : m_pool(pool)
{
}

std::shared_ptr<const CatalogSnapshot> SchemaCatalog::current()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_current)
            return m_current;
    }
    // The lock above has to be released by now, because refreshedSince() locks the same
    // non-recursive mutex.
    return refreshedSince(std::chrono::steady_clock::time_point::min());
}

std::shared_ptr<const CatalogSnapshot> SchemaCatalog::refreshedSince(std::chrono::steady_clock::time_point since)
{
    std::lock_guard loadLock(m_loadMutex);
    {
        std::lock_guard lock(m_mutex);
        // Checked after the wait for m_loadMutex: if two callers ask with times 10 and 11 and the
        // first one's load starts at 12, the second finds 12 > 11 and does not query again.
        if (m_current && m_current->loadStarted > since)
            return m_current;
    }
    auto fresh = load();
    std::lock_guard lock(m_mutex);
    m_current = fresh;
    return fresh;
}

std::shared_ptr<const CatalogSnapshot> SchemaCatalog::load()
{
    auto snapshot = std::make_shared<CatalogSnapshot>();
    // Taken before the query, so a schema change committed before this time is in the snapshot. A
    // time taken afterwards could claim changes that the query ran too early to see.
    snapshot->loadStarted = std::chrono::steady_clock::now();
    auto lease = m_pool.acquire();
    // operator[] on a const JSON object does not handle a missing key, so the names read below and
    // in functionFrom() must match those in kCatalogQuery.
    const auto doc = nlohmann::json::parse(lease->exec(kCatalogQuery).text(0, 0));
    for (const auto& t : doc["tables"]) {
        TableInfo table;
        table.name = t["name"].get<std::string>();
        for (const auto& c : t["columns"])
            table.columns.push_back({c["name"].get<std::string>(), c["type"].get<std::string>()});
        table.primaryKey = strings(t["primary_key"]);
        snapshot->tables.emplace(table.name, std::move(table));
    }
    for (const auto& k : doc["foreign_keys"])
        snapshot->foreignKeys.push_back({k["name"].get<std::string>(), k["table"].get<std::string>(),
                                         strings(k["columns"]), k["referenced_table"].get<std::string>(),
                                         strings(k["referenced_columns"])});
    for (const auto& f : doc["functions"]) {
        auto info = functionFrom(f);
        snapshot->functions.emplace(info.name, std::move(info));
    }
    return snapshot;
}

} // namespace ulmora::backend
