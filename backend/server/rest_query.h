#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ulmora::backend {

// The query language of the data interface, parsed but not yet checked against the catalog.
// Every parse function throws ApiError (400, PGRST100) on malformed text.

struct SelectItem {
    enum class Kind { Star, Column, Embed };
    Kind kind = Kind::Column;
    std::string name;  // column or embedded table
    std::string alias; // output key; empty: the name
    std::vector<SelectItem> children;
    const std::string& key() const { return alias.empty() ? name : alias; }
};

struct Filter {
    enum class Op { Eq, Gt, Lt, Gte, Lte, IsNull, IsTrue, IsFalse, In, Or, And };
    std::string column; // none for Or and And
    Op op = Op::Eq;
    std::string value;              // Eq, Gt, Lt, Gte, Lte
    std::vector<std::string> items; // In
    std::vector<Filter> children;   // Or, And: or=(a.lt.1,and(a.eq.1,b.gt.2))
};

// How deep `or` and `and` groups may nest in one filter.
inline constexpr int kMaxLogicDepth = 8;

struct OrderTerm {
    std::string column;
    bool descending = false;
    std::optional<bool> nullsLast; // unset: PostgreSQL's default for the direction
};

struct RestQuery {
    std::vector<SelectItem> select; // empty text: `*`
    std::vector<Filter> filters;
    std::vector<OrderTerm> order;
    std::optional<long long> limit;
    long long offset = 0;
    std::vector<std::string> onConflict; // the columns an insert's duplicates are told by; none: the primary key
};

// How deep embeds may nest below the table read: a table, its embeds, theirs and theirs again
// (the program reads tenants → tenancies → units → properties). Each level can multiply the rows
// of the one above, so a deeper select is refused (400) before it reaches the database.
inline constexpr int kMaxEmbedDepth = 3;

std::vector<SelectItem> parseSelect(const std::string& text);
Filter parseFilter(const std::string& column, const std::string& expression);
std::vector<OrderTerm> parseOrder(const std::string& text);

// Query-string parameters (decoded) → query; `select`, `order`, `limit`, `offset` and
// `on_conflict` (a comma list of columns) are reserved, `columns` is ignored, every other parameter
// is a filter.
RestQuery parseRestQuery(const std::vector<std::pair<std::string, std::string>>& parameters);

// `Range: 0-24` (items); applies on top of limit/offset.
void applyRangeHeader(const std::string& range, RestQuery& query);

bool isIdentifier(const std::string& text);

} // namespace ulmora::backend
