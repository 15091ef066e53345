#include "rest_query.h"

#include "api_error.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace ulmora::backend {

namespace {

ApiError parseError(const std::string& what, const std::string& text)
{
    return ApiError::rest(400, "PGRST100", "failed to parse " + what + " (" + text + ")", "unexpected input", nullptr);
}

std::string trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

// Splits at commas that are not inside parentheses or double quotes.
std::vector<std::string> splitTopLevel(const std::string& text, const std::string& what)
{
    std::vector<std::string> parts;
    std::string current;
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            current.push_back(c);
            if (c == '\\' && i + 1 < text.size())
                current.push_back(text[++i]);
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '"')
            quoted = true;
        else if (c == '(')
            ++depth;
        else if (c == ')' && --depth < 0)
            throw parseError(what, text);
        if (c == ',' && depth == 0) {
            parts.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (depth != 0 || quoted)
        throw parseError(what, text);
    parts.push_back(current);
    return parts;
}

ApiError tooDeep()
{
    return ApiError::rest(400, "PGRST100",
                          "the select parameter nests embedded resources deeper than " +
                              std::to_string(kMaxEmbedDepth) + " levels",
                          "An embedded resource may embed others, down to " + std::to_string(kMaxEmbedDepth) +
                              " levels below the table read.",
                          nullptr);
}

// `depth`: how many embeds enclose the item.
SelectItem parseSelectItem(const std::string& raw, const std::string& whole, int depth)
{
    const std::string text = trim(raw);
    if (text == "*")
        return SelectItem{SelectItem::Kind::Star, "*", "", {}};
    SelectItem item;
    std::string head = text;
    const auto open = text.find('(');
    if (open != std::string::npos) {
        if (text.back() != ')')
            throw parseError("select parameter", whole);
        head = trim(text.substr(0, open));
        item.kind = SelectItem::Kind::Embed;
        if (depth + 1 > kMaxEmbedDepth)
            throw tooDeep();
        const std::string inner = text.substr(open + 1, text.size() - open - 2);
        if (trim(inner).empty())
            throw parseError("select parameter", whole);
        for (const auto& part : splitTopLevel(inner, "select parameter"))
            item.children.push_back(parseSelectItem(part, whole, depth + 1));
    }
    const auto colon = head.find(':');
    if (colon != std::string::npos) {
        item.alias = trim(head.substr(0, colon));
        head = trim(head.substr(colon + 1));
        if (!isIdentifier(item.alias))
            throw parseError("select parameter", whole);
    }
    if (!isIdentifier(head))
        throw parseError("select parameter", whole);
    item.name = head;
    return item;
}

std::vector<std::string> parseInList(const std::string& text, const std::string& whole)
{
    if (text.size() < 2 || text.front() != '(' || text.back() != ')')
        throw parseError("filter", whole);
    const std::string inner = text.substr(1, text.size() - 2);
    std::vector<std::string> items;
    if (inner.empty())
        return items;
    std::string current;
    bool quoted = false, wasQuoted = false;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        if (quoted) {
            if (c == '\\' && i + 1 < inner.size())
                current.push_back(inner[++i]);
            else if (c == '"')
                quoted = false;
            else
                current.push_back(c);
            continue;
        }
        if (c == '"' && current.empty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == ',') {
            items.push_back(current);
            current.clear();
            wasQuoted = false;
        } else if (wasQuoted) {
            throw parseError("filter", whole);
        } else {
            current.push_back(c);
        }
    }
    if (quoted)
        throw parseError("filter", whole);
    items.push_back(current);
    return items;
}

long long parseCount(const std::string& what, const std::string& text)
{
    if (text.empty() || text.size() > 15 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        throw parseError(what, text);
    return std::stoll(text);
}

// A value of a filter inside an `or` or `and` group, which is double-quoted when it holds a
// character the group's syntax reserves: "2026-01-05T10:00:00.5+00:00".
std::string unquotedOperand(const std::string& text, const std::string& whole)
{
    if (text.empty() || text.front() != '"')
        return text;
    std::string value;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            value.push_back(text[++i]);
        } else if (c == '"') {
            if (i + 1 != text.size())
                throw parseError("logic tree", whole);
            return value;
        } else {
            value.push_back(c);
        }
    }
    throw parseError("logic tree", whole);
}

// `(a.lt.1,and(a.eq.1,b.gt.2))`: the conditions of an `or` or `and` group, which may hold groups.
Filter parseLogic(Filter::Op op, const std::string& text, const std::string& whole, int depth)
{
    if (depth > kMaxLogicDepth || text.size() < 2 || text.front() != '(' || text.back() != ')')
        throw parseError("logic tree", whole);
    Filter group;
    group.op = op;
    for (const auto& raw : splitTopLevel(text.substr(1, text.size() - 2), "logic tree")) {
        const std::string part = trim(raw);
        if (part.rfind("or(", 0) == 0) {
            group.children.push_back(parseLogic(Filter::Op::Or, part.substr(2), whole, depth + 1));
        } else if (part.rfind("and(", 0) == 0) {
            group.children.push_back(parseLogic(Filter::Op::And, part.substr(3), whole, depth + 1));
        } else {
            const auto dot = part.find('.');
            if (dot == std::string::npos)
                throw parseError("logic tree", whole);
            std::string expression = part.substr(dot + 1);
            const auto opDot = expression.find('.');
            if (opDot != std::string::npos && expression.compare(0, opDot, "in") != 0)
                expression = expression.substr(0, opDot + 1) + unquotedOperand(expression.substr(opDot + 1), whole);
            group.children.push_back(parseFilter(part.substr(0, dot), expression));
        }
    }
    return group;
}

} // namespace

bool isIdentifier(const std::string& text)
{
    if (text.empty() || text.size() > 63 || std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

std::vector<SelectItem> parseSelect(const std::string& text)
{
    std::vector<SelectItem> items;
    if (trim(text).empty())
        return items;
    for (const auto& part : splitTopLevel(text, "select parameter"))
        items.push_back(parseSelectItem(part, text, 0));
    return items;
}

Filter parseFilter(const std::string& column, const std::string& expression)
{
    const std::string whole = column + "=" + expression;
    if (!isIdentifier(column))
        throw parseError("filter", whole);
    Filter filter;
    filter.column = column;
    const auto dot = expression.find('.');
    if (dot == std::string::npos)
        throw parseError("filter", whole);
    const std::string op = expression.substr(0, dot);
    const std::string operand = expression.substr(dot + 1);
    static const std::pair<const char*, Filter::Op> comparisons[] = {{"eq", Filter::Op::Eq},
                                                                     {"gt", Filter::Op::Gt},
                                                                     {"lt", Filter::Op::Lt},
                                                                     {"gte", Filter::Op::Gte},
                                                                     {"lte", Filter::Op::Lte}};
    const auto comparison = std::find_if(std::begin(comparisons), std::end(comparisons),
                                         [&op](const auto& known) { return op == known.first; });
    if (comparison != std::end(comparisons)) {
        filter.op = comparison->second;
        filter.value = operand;
    } else if (op == "is") {
        if (operand == "null")
            filter.op = Filter::Op::IsNull;
        else if (operand == "true")
            filter.op = Filter::Op::IsTrue;
        else if (operand == "false")
            filter.op = Filter::Op::IsFalse;
        else
            throw parseError("filter", whole);
    } else if (op == "in") {
        filter.op = Filter::Op::In;
        filter.items = parseInList(operand, whole);
    } else {
        throw parseError("filter", whole);
    }
    return filter;
}

std::vector<OrderTerm> parseOrder(const std::string& text)
{
    std::vector<OrderTerm> terms;
    for (const auto& part : splitTopLevel(text, "order parameter")) {
        std::vector<std::string> pieces;
        std::string piece;
        for (char c : trim(part)) {
            if (c == '.') {
                pieces.push_back(piece);
                piece.clear();
            } else {
                piece.push_back(c);
            }
        }
        pieces.push_back(piece);
        if (pieces.empty() || !isIdentifier(pieces[0]) || pieces.size() > 3)
            throw parseError("order parameter", text);
        OrderTerm term;
        term.column = pieces[0];
        bool sawDirection = false, sawNulls = false;
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            if (!sawDirection && !sawNulls && (pieces[i] == "asc" || pieces[i] == "desc")) {
                term.descending = pieces[i] == "desc";
                sawDirection = true;
            } else if (!sawNulls && (pieces[i] == "nullslast" || pieces[i] == "nullsfirst")) {
                term.nullsLast = pieces[i] == "nullslast";
                sawNulls = true;
            } else {
                throw parseError("order parameter", text);
            }
        }
        terms.push_back(term);
    }
    return terms;
}

namespace {

// `a,b`: the columns of an insert's conflict target.
std::vector<std::string> parseColumnList(const std::string& text)
{
    std::vector<std::string> columns;
    for (const auto& part : splitTopLevel(text, "on_conflict parameter")) {
        const std::string column = trim(part);
        if (!isIdentifier(column))
            throw parseError("on_conflict parameter", text);
        columns.push_back(column);
    }
    return columns;
}

} // namespace

RestQuery parseRestQuery(const std::vector<std::pair<std::string, std::string>>& parameters)
{
    RestQuery query;
    bool sawSelect = false;
    for (const auto& [key, value] : parameters) {
        if (key == "select") {
            if (sawSelect)
                throw parseError("select parameter", value);
            sawSelect = true;
            query.select = parseSelect(value);
        } else if (key == "order") {
            query.order = parseOrder(value);
        } else if (key == "limit") {
            query.limit = parseCount("limit parameter", value);
        } else if (key == "offset") {
            query.offset = parseCount("offset parameter", value);
        } else if (key == "on_conflict") {
            query.onConflict = parseColumnList(value);
        } else if (key == "columns") {
            continue;
        } else if (key == "or" || key == "and") {
            query.filters.push_back(
                parseLogic(key == "or" ? Filter::Op::Or : Filter::Op::And, value, key + "=" + value, 1));
        } else {
            query.filters.push_back(parseFilter(key, value));
        }
    }
    return query;
}

void applyRangeHeader(const std::string& range, RestQuery& query)
{
    const std::string text = trim(range);
    const auto dash = text.find('-');
    if (dash == std::string::npos)
        throw parseError("Range header", text);
    const long long first = parseCount("Range header", text.substr(0, dash));
    const std::string lastText = text.substr(dash + 1);
    query.offset = first;
    if (!lastText.empty()) {
        const long long last = parseCount("Range header", lastText);
        if (last < first)
            throw ApiError::rest(416, "PGRST103", "Requested range not satisfiable",
                                 "The lower boundary must be lower than or equal to the upper boundary");
        const long long size = last - first + 1;
        query.limit = query.limit ? std::min(*query.limit, size) : size;
    }
}

} // namespace ulmora::backend
