#include "rest_sql_builder.h"

#include "record_json.h"

#include <algorithm>
#include <set>

namespace ulmora::backend {

namespace {

std::string param(std::vector<PgParam>& params, PgParam value)
{
    params.push_back(std::move(value));
    std::string placeholder(1, '$');
    placeholder += std::to_string(params.size());
    return placeholder;
}

// A PostgreSQL array literal of texts: every element quoted, quotes and backslashes escaped.
std::string arrayLiteral(const std::vector<std::string>& items)
{
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ',';
        out += '"';
        for (char c : items[i]) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

std::string joinNames(const std::vector<std::string>& names)
{
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out += (i ? ", " : "") + names[i];
    return out;
}

} // namespace

std::string quoteIdentifier(const std::string& name)
{
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

const TableInfo& RestSqlBuilder::table(const std::string& name) const
{
    const TableInfo* info = m_catalog.table(name);
    if (!info)
        throw CatalogMiss(
            ApiError::rest(404, "PGRST205", "Could not find the table 'public." + name + "' in the schema cache"));
    return *info;
}

std::string RestSqlBuilder::projection(const TableInfo& info, const std::string& alias,
                                       const std::vector<SelectItem>& items, int& counter, Columns columns) const
{
    std::vector<std::string> parts;
    auto addColumn = [&](const ColumnInfo& column, const std::string& key) {
        const std::string value = alias + "." + quoteIdentifier(column.name);
        const bool asJson = columns == Columns::Plain && !isPlainColumnType(column.type);
        parts.push_back((asJson ? "to_json(" + value + ")" : value) + " as " + quoteIdentifier(key));
    };
    if (items.empty())
        for (const auto& c : info.columns)
            addColumn(c, c.name);
    for (const auto& item : items) {
        switch (item.kind) {
        case SelectItem::Kind::Star:
            for (const auto& c : info.columns)
                addColumn(c, c.name);
            break;
        case SelectItem::Kind::Column: {
            const ColumnInfo* column = info.column(item.name);
            if (!column)
                throw CatalogMiss(
                    ApiError::rest(400, "42703", "column " + info.name + "." + item.name + " does not exist"));
            addColumn(*column, item.key());
            break;
        }
        case SelectItem::Kind::Embed:
            parts.push_back(embed(info, alias, item, counter) + " as " + quoteIdentifier(item.key()));
            break;
        }
    }
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? ", " : "") + parts[i];
    return out;
}

std::string RestSqlBuilder::embed(const TableInfo& parent, const std::string& parentAlias, const SelectItem& item,
                                  int& counter) const
{
    const TableInfo& child = table(item.name);
    const auto relationships = m_catalog.relationships(parent.name, child.name);
    if (relationships.empty())
        throw CatalogMiss(ApiError::rest(400, "PGRST200",
                                         "Could not find a relationship between '" + parent.name + "' and '" +
                                             child.name + "' in the schema cache"));
    if (relationships.size() > 1)
        throw ApiError::rest(300, "PGRST201",
                             "Could not embed because more than one relationship was found for '" + parent.name +
                                 "' and '" + child.name + "'");
    const Relationship& rel = relationships.front();
    const int n = ++counter;
    const std::string alias = "_t" + std::to_string(n);
    const std::string rows = "_x" + std::to_string(n);
    std::string join;
    const auto& fk = *rel.foreignKey;
    for (std::size_t i = 0; i < fk.columns.size(); ++i) {
        if (i)
            join += " and ";
        if (rel.toOne)
            join += alias + "." + quoteIdentifier(fk.referencedColumns[i]) + " = " + parentAlias + "." +
                    quoteIdentifier(fk.columns[i]);
        else
            join += alias + "." + quoteIdentifier(fk.columns[i]) + " = " + parentAlias + "." +
                    quoteIdentifier(fk.referencedColumns[i]);
    }
    const std::string inner = "select " + projection(child, alias, item.children, counter, Columns::AsRecord) +
                              " from public." + quoteIdentifier(child.name) + " " + alias + " where " + join;
    if (rel.toOne)
        return "(select row_to_json(" + rows + ") from (" + inner + " limit 1) " + rows + ")";
    return "(select coalesce(json_agg(" + rows + "), '[]'::json) from (" + inner + ") " + rows + ")";
}

std::string RestSqlBuilder::condition(const TableInfo& info, const std::string& alias, const Filter& f,
                                      std::vector<PgParam>& params) const
{
    if (f.op == Filter::Op::Or || f.op == Filter::Op::And) {
        std::string group;
        for (const auto& child : f.children)
            group += (group.empty() ? "(" : (f.op == Filter::Op::Or ? " or " : " and ")) +
                     condition(info, alias, child, params);
        return group.empty() ? (f.op == Filter::Op::Or ? "false" : "true") : group + ")";
    }
    if (!info.column(f.column))
        throw CatalogMiss(ApiError::rest(400, "42703", "column " + info.name + "." + f.column + " does not exist"));
    const std::string column = alias + "." + quoteIdentifier(f.column);
    switch (f.op) {
    case Filter::Op::Eq:
        return column + " = " + param(params, f.value);
    case Filter::Op::Gt:
        return column + " > " + param(params, f.value);
    case Filter::Op::Lt:
        return column + " < " + param(params, f.value);
    case Filter::Op::Gte:
        return column + " >= " + param(params, f.value);
    case Filter::Op::Lte:
        return column + " <= " + param(params, f.value);
    case Filter::Op::IsNull:
        return column + " is null";
    case Filter::Op::IsTrue:
        return column + " is true";
    case Filter::Op::IsFalse:
        return column + " is false";
    case Filter::Op::In:
        return f.items.empty() ? "false" : column + " = any(" + param(params, arrayLiteral(f.items)) + ")";
    case Filter::Op::Or:
    case Filter::Op::And:
        break;
    }
    return "false";
}

std::string RestSqlBuilder::where(const TableInfo& info, const std::string& alias, const std::vector<Filter>& filters,
                                  std::vector<PgParam>& params) const
{
    std::string out;
    for (const auto& f : filters)
        out += (out.empty() ? " where " : " and ") + condition(info, alias, f, params);
    return out;
}

BuiltStatement RestSqlBuilder::read(const std::string& tableName, const RestQuery& query) const
{
    const TableInfo& info = table(tableName);
    BuiltStatement s;
    int counter = 0;
    const std::string proj = projection(info, "_t0", query.select, counter, Columns::Plain);
    std::string sql = "select " + proj + " from public." + quoteIdentifier(info.name) + " _t0" +
                      where(info, "_t0", query.filters, s.params);
    if (!query.order.empty()) {
        sql += " order by ";
        for (std::size_t i = 0; i < query.order.size(); ++i) {
            const auto& term = query.order[i];
            if (!info.column(term.column))
                throw CatalogMiss(
                    ApiError::rest(400, "42703", "column " + info.name + "." + term.column + " does not exist"));
            sql += (i ? ", " : "") + std::string("_t0.") + quoteIdentifier(term.column) +
                   (term.descending ? " desc" : " asc");
            if (term.nullsLast)
                sql += *term.nullsLast ? " nulls last" : " nulls first";
        }
    }
    if (query.limit)
        sql += " limit " + param(s.params, std::to_string(*query.limit));
    if (query.offset > 0)
        sql += " offset " + param(s.params, std::to_string(query.offset));
    s.sql = sql;
    s.recordPerRow = true;
    return s;
}

BuiltStatement RestSqlBuilder::count(const std::string& tableName, const RestQuery& query) const
{
    const TableInfo& info = table(tableName);
    BuiltStatement s;
    s.sql = "select count(*) from public." + quoteIdentifier(info.name) + " _t0" +
            where(info, "_t0", query.filters, s.params);
    return s;
}

BuiltStatement RestSqlBuilder::insert(const std::string& tableName, const std::vector<std::string>& columns,
                                      const std::string& rows, const std::vector<SelectItem>& select,
                                      bool representation, bool ignoreDuplicates,
                                      const std::vector<std::string>& conflictTarget) const
{
    const TableInfo& info = table(tableName);
    const auto columnList = [&info](const std::vector<std::string>& names) {
        std::string list;
        for (const auto& c : names) {
            if (!info.column(c))
                throw CatalogMiss(
                    ApiError::rest(400, "PGRST204",
                                   "Could not find the '" + c + "' column of '" + info.name + "' in the schema cache"));
            list += (list.empty() ? "" : ", ") + quoteIdentifier(c);
        }
        return list;
    };
    const std::string list = columnList(columns);
    BuiltStatement s;
    const std::string target = "public." + quoteIdentifier(info.name);
    std::string statement = "insert into " + target + " (" + list + ") select " + list +
                            " from json_populate_recordset(null::" + target + ", " + param(s.params, rows) + "::json)";
    if (ignoreDuplicates) {
        const std::string keys = columnList(conflictTarget.empty() ? info.primaryKey : conflictTarget);
        statement += " on conflict" + (keys.empty() ? std::string() : " (" + keys + ")") + " do nothing";
    }
    if (!representation) {
        s.sql = statement;
        s.returnsBody = false;
        return s;
    }
    int counter = 0;
    s.sql = "with _w as (" + statement + " returning *) select " +
            projection(info, "_t0", select, counter, Columns::Plain) + " from _w _t0";
    s.recordPerRow = true;
    return s;
}

BuiltStatement RestSqlBuilder::update(const std::string& tableName, const std::vector<std::string>& columns,
                                      const std::string& values, const std::vector<Filter>& filters,
                                      const std::vector<SelectItem>& select, bool representation) const
{
    const TableInfo& info = table(tableName);
    BuiltStatement s;
    std::string assignments;
    for (const auto& c : columns) {
        if (!info.column(c))
            throw CatalogMiss(ApiError::rest(
                400, "PGRST204", "Could not find the '" + c + "' column of '" + info.name + "' in the schema cache"));
        assignments += (assignments.empty() ? "" : ", ") + quoteIdentifier(c) + " = _v." + quoteIdentifier(c);
    }
    if (filters.empty())
        throw ApiError::rest(400, "21000", "UPDATE requires a WHERE clause");
    const std::string target = "public." + quoteIdentifier(info.name);
    const std::string body = param(s.params, values);
    const std::string statement = "update " + target + " _u set " + assignments +
                                  " from json_populate_record(null::" + target + ", " + body + "::json) _v" +
                                  where(info, "_u", filters, s.params);
    if (!representation) {
        s.sql = statement;
        s.returnsBody = false;
        return s;
    }
    int counter = 0;
    s.sql = "with _w as (" + statement + " returning _u.*) select " +
            projection(info, "_t0", select, counter, Columns::Plain) + " from _w _t0";
    s.recordPerRow = true;
    return s;
}

const FunctionInfo& RestSqlBuilder::function(const std::string& name, const std::vector<std::string>& keys) const
{
    const std::set<std::string> given(keys.begin(), keys.end());
    const auto [first, last] = m_catalog.functions.equal_range(name);
    for (auto it = first; it != last; ++it) {
        const auto& args = it->second.arguments;
        const bool allKnown = std::all_of(given.begin(), given.end(), [&](const std::string& key) {
            return std::any_of(args.begin(), args.end(), [&](const FunctionArgument& a) { return a.name == key; });
        });
        const bool allRequired = std::all_of(
            args.begin(), args.end(), [&](const FunctionArgument& a) { return a.hasDefault || given.count(a.name); });
        if (allKnown && allRequired)
            return it->second;
    }
    std::vector<std::string> sorted(given.begin(), given.end());
    throw CatalogMiss(ApiError::rest(
        404, "PGRST202",
        "Could not find the function public." + name + "(" + joinNames(sorted) + ") in the schema cache",
        "Searched for the function public." + name + " with parameters " + joinNames(sorted) +
            " or with a single unnamed json/jsonb parameter, but no matches were found in the schema cache."));
}

BuiltStatement RestSqlBuilder::call(const std::string& name, const std::vector<std::string>& keys,
                                    const std::string& arguments) const
{
    const FunctionInfo& fn = function(name, keys);
    BuiltStatement s;
    std::string callArgs, recordColumns;
    for (const auto& arg : fn.arguments) {
        if (std::find(keys.begin(), keys.end(), arg.name) == keys.end())
            continue; // left to its default
        callArgs += (callArgs.empty() ? "" : ", ") + quoteIdentifier(arg.name) + " := _a." + quoteIdentifier(arg.name);
        recordColumns += (recordColumns.empty() ? "" : ", ") + quoteIdentifier(arg.name) + " " + arg.type;
    }
    const std::string invocation = "public." + quoteIdentifier(fn.name) + "(" + callArgs + ")";
    const std::string from = recordColumns.empty() ? std::string()
                                                   : " from json_to_record(" + param(s.params, arguments) +
                                                         "::json) as _a(" + recordColumns + ")";
    auto sourceClause = [&](const std::string& source) {
        return from.empty() ? " from " + source : from + " cross join lateral " + source;
    };
    if (fn.returns == FunctionInfo::Returns::Void) {
        s.sql = "select " + invocation + from;
        s.returnsBody = false;
    } else if (fn.returnsSet) {
        const bool composite = fn.returns == FunctionInfo::Returns::Composite;
        const std::string source = invocation + (composite ? " _r" : " _r(v)");
        const std::string value = composite ? "_r" : "_r.v";
        s.sql = "select to_json(" + value + ")::text" + sourceClause(source);
        s.oneRowPerRecord = true;
        if (!composite)
            s.recordSeparator = ", ";
    } else if (fn.returns == FunctionInfo::Returns::Composite) {
        s.sql = "select row_to_json(_r)::text, 1" + sourceClause(invocation + " _r");
    } else {
        s.sql = "select to_json(" + invocation + ")::text, 1" + from;
    }
    return s;
}

} // namespace ulmora::backend
