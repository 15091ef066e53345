#pragma once

#include "api_error.h"
#include "pg_connection_pool.h"
#include "rest_query.h"
#include "schema_catalog.h"

#include <string>
#include <vector>

namespace ulmora::backend {

// A request named a table, column, relationship or function that the catalog does not hold.
// The caller may refresh the catalog and build once more before answering with the error.
class CatalogMiss : public ApiError {
public:
    using ApiError::ApiError;
    explicit CatalogMiss(const ApiError& error)
        : ApiError(error)
    {
    }
};

// A statement to run; the values travel as parameters, identifiers come from the catalog.
// A statement with `returnsBody` yields one row: the JSON text of the answer and the row count.
struct BuiltStatement {
    std::string sql;
    std::vector<PgParam> params;
    bool returnsBody = true;
    // Each result row holds the JSON text of one record, and the service joins them into the
    // answer's array. Otherwise the statement returns one row: the whole answer's text and its count.
    bool oneRowPerRecord = false;
    // Each result row is one record, its columns the record's members (see record_json.h).
    bool recordPerRow = false;
    // What goes between two records, as PostgreSQL's own aggregate writes it (and so the hosted
    // service answers): rows and other structured values on lines of their own, plain values not.
    std::string recordSeparator = ", \n ";
};

std::string quoteIdentifier(const std::string& name);

// Turns checked requests of the data interface into SQL. Key order and value types are PostgreSQL's:
// records read from tables are written as its row_to_json writes them, from their plain columns,
// and PostgreSQL builds every other JSON of an answer itself.
class RestSqlBuilder {
public:
    explicit RestSqlBuilder(const CatalogSnapshot& catalog)
        : m_catalog(catalog)
    {
    }

    BuiltStatement read(const std::string& table, const RestQuery& query) const;
    // The number of rows the read's filters match, whatever its limit and offset: one row, one column.
    BuiltStatement count(const std::string& table, const RestQuery& query) const;

    // `rows` is the request body as a JSON array of objects; `columns` the union of their keys.
    // With `ignoreDuplicates` a row that conflicts with a stored one on `conflictTarget` (the
    // primary key when empty) is not inserted, and not returned.
    BuiltStatement insert(const std::string& table, const std::vector<std::string>& columns, const std::string& rows,
                          const std::vector<SelectItem>& select, bool representation, bool ignoreDuplicates = false,
                          const std::vector<std::string>& conflictTarget = {}) const;

    // `values` is the request body, one JSON object.
    BuiltStatement update(const std::string& table, const std::vector<std::string>& columns, const std::string& values,
                          const std::vector<Filter>& filters, const std::vector<SelectItem>& select,
                          bool representation) const;

    // `arguments` is the request body, one JSON object with the given keys.
    BuiltStatement call(const std::string& function, const std::vector<std::string>& keys,
                        const std::string& arguments) const;

    const FunctionInfo& function(const std::string& name, const std::vector<std::string>& keys) const;

private:
    // How a projection's columns come: as plain result columns where the service can write their
    // JSON itself (others through to_json), or as they are, for PostgreSQL to make a record of.
    enum class Columns { Plain, AsRecord };

    const TableInfo& table(const std::string& name) const;
    std::string projection(const TableInfo& table, const std::string& alias, const std::vector<SelectItem>& items,
                           int& counter, Columns columns) const;
    std::string embed(const TableInfo& parent, const std::string& parentAlias, const SelectItem& item,
                      int& counter) const;
    std::string where(const TableInfo& table, const std::string& alias, const std::vector<Filter>& filters,
                      std::vector<PgParam>& params) const;
    // One filter's SQL condition; an `or` or `and` group in parentheses.
    std::string condition(const TableInfo& table, const std::string& alias, const Filter& filter,
                          std::vector<PgParam>& params) const;

    const CatalogSnapshot& m_catalog;
};

} // namespace ulmora::backend
