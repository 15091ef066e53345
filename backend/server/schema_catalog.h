#pragma once

#include "pg_connection_pool.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ulmora::backend {

struct ColumnInfo {
    std::string name;
    std::string type; // as format_type() prints it
};

struct TableInfo {
    std::string name;
    std::vector<ColumnInfo> columns;     // in column order
    std::vector<std::string> primaryKey; // its columns in key order; none for a view
    const ColumnInfo* column(const std::string& name) const;
};

struct ForeignKeyInfo {
    std::string name;
    std::string table;
    std::vector<std::string> columns;
    std::string referencedTable;
    std::vector<std::string> referencedColumns;
};

struct FunctionArgument {
    std::string name;
    std::string type;
    bool hasDefault = false;
};

struct FunctionInfo {
    enum class Returns { Scalar, Composite, Void };
    std::string name;
    std::vector<FunctionArgument> arguments; // input arguments in declaration order
    Returns returns = Returns::Scalar;
    bool returnsSet = false;
};

// How an embedded resource hangs off its parent.
struct Relationship {
    const ForeignKeyInfo* foreignKey = nullptr;
    bool toOne = false; // parent holds the key: one object (or null); else an array of children
};

// The tables, columns, keys and functions of the exposed schema at one moment.
struct CatalogSnapshot {
    std::map<std::string, TableInfo> tables;
    std::vector<ForeignKeyInfo> foreignKeys;
    std::multimap<std::string, FunctionInfo> functions;
    std::chrono::steady_clock::time_point loadStarted;

    const TableInfo* table(const std::string& name) const;
    std::vector<Relationship> relationships(const std::string& parent, const std::string& child) const;
};

// Reads the catalog of the `public` schema and keeps it; a request that names something
// unknown asks for a fresh copy (a schema file applied since the start is then seen).
class SchemaCatalog {
public:
    explicit SchemaCatalog(PgConnectionPool& pool);

    std::shared_ptr<const CatalogSnapshot> current();
    // A snapshot loaded after `since`; reloads unless one was loaded after it already.
    std::shared_ptr<const CatalogSnapshot> refreshedSince(std::chrono::steady_clock::time_point since);

private:
    std::shared_ptr<const CatalogSnapshot> load();

    PgConnectionPool& m_pool;
    std::mutex m_loadMutex;
    std::mutex m_mutex;
    std::shared_ptr<const CatalogSnapshot> m_current;
};

} // namespace ulmora::backend
