#include "record_json.h"

#include <array>
#include <cstdio>
#include <set>
#include <vector>

namespace ulmora::backend {

namespace {

// Type identifiers of PostgreSQL's built-in types (pg_type.oid, fixed across versions).
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kJson = 114, kFloat4 = 700, kFloat8 = 701, kDate = 1082,
              kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700, kJsonb = 3802;

enum class Kind { Bare, Number, Boolean, Timestamp, TimestampTz, Text };

Kind kindOf(Oid type)
{
    switch (type) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kJson:
    case kJsonb:
        return Kind::Bare;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return Kind::Number;
    case kBool:
        return Kind::Boolean;
    case kTimestamp:
        return Kind::Timestamp;
    case kTimestampTz:
        return Kind::TimestampTz;
    default: // text, uuid, character types and dates: their printed text, quoted
        return Kind::Text;
    }
}

struct Column {
    std::string key; // the quoted name and its colon
    Kind kind;
};

std::vector<Column> columnsOf(const PgResult& result)
{
    const int count = PQnfields(result.raw());
    std::vector<Column> columns;
    columns.reserve(static_cast<std::size_t>(count));
    for (int c = 0; c < count; ++c) {
        Column column{{}, kindOf(PQftype(result.raw(), c))};
        recordjson::appendQuoted(column.key, PQfname(result.raw(), c));
        column.key += ':';
        columns.push_back(std::move(column));
    }
    return columns;
}

std::string_view valueAt(const PgResult& result, int row, int column)
{
    return {PQgetvalue(result.raw(), row, column), static_cast<std::size_t>(PQgetlength(result.raw(), row, column))};
}

void appendRecord(std::string& out, const PgResult& result, const std::vector<Column>& columns, int row)
{
    out += '{';
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c)
            out += ',';
        out += columns[c].key;
        const int column = static_cast<int>(c);
        if (result.isNull(row, column)) {
            out += "null";
            continue;
        }
        const std::string_view value = valueAt(result, row, column);
        switch (columns[c].kind) {
        case Kind::Bare:
            out += value;
            break;
        case Kind::Number:
            if (recordjson::isJsonNumber(value))
                out += value;
            else
                recordjson::appendQuoted(out, value);
            break;
        case Kind::Boolean:
            out += value == "t" ? "true" : "false";
            break;
        case Kind::Timestamp:
        case Kind::TimestampTz:
            out += '"';
            out += recordjson::xsdTimestamp(value, columns[c].kind == Kind::TimestampTz);
            out += '"';
            break;
        case Kind::Text:
            recordjson::appendQuoted(out, value);
            break;
        }
    }
    out += '}';
}

// A type name without its modifiers: "numeric(12,2)" is "numeric", "timestamp(3) with time zone"
// is "timestamp with time zone".
std::string withoutModifiers(const std::string& formatType)
{
    std::string out;
    int depth = 0;
    for (const char c : formatType) {
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (depth == 0)
            out += c;
    }
    return out;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool isPlainColumnType(const std::string& formatType)
{
    static const std::set<std::string> plain{"boolean",
                                             "smallint",
                                             "integer",
                                             "bigint",
                                             "real",
                                             "double precision",
                                             "numeric",
                                             "json",
                                             "jsonb",
                                             "date",
                                             "timestamp without time zone",
                                             "timestamp with time zone",
                                             "text",
                                             "uuid",
                                             "character varying",
                                             "character"};
    return plain.count(withoutModifiers(formatType)) > 0;
}

RecordArrayWriter::RecordArrayWriter(std::string_view separator)
    : m_separator(separator)
{
}

std::string RecordArrayWriter::next(const PgResult& result)
{
    const std::vector<Column> columns = columnsOf(result);
    const int rows = result.rows();
    std::size_t keys = 0;
    for (const Column& column : columns)
        keys += column.key.size() + 1;
    std::size_t size = 2;
    for (int row = 0; row < rows; ++row) {
        size += keys + m_separator.size() + 2;
        for (int c = 0; c < static_cast<int>(columns.size()); ++c)
            size += static_cast<std::size_t>(PQgetlength(result.raw(), row, c)) + 8;
    }
    std::string out;
    out.reserve(size);
    if (!m_opened) {
        out += '[';
        m_opened = true;
    }
    for (int row = 0; row < rows; ++row) {
        if (m_records++ > 0)
            out += m_separator;
        appendRecord(out, result, columns, row);
    }
    return out;
}

std::string RecordArrayWriter::finish()
{
    std::string out = m_opened ? std::string() : std::string("[");
    m_opened = true;
    return out + ']';
}

std::string recordArrayJson(const PgResult& result, std::string_view separator)
{
    RecordArrayWriter writer(separator);
    std::string out = writer.next(result);
    out += writer.finish();
    return out;
}

std::string recordJson(const PgResult& result, int row)
{
    std::string out;
    appendRecord(out, result, columnsOf(result), row);
    return out;
}

namespace recordjson {

void appendQuoted(std::string& out, std::string_view text)
{
    static constexpr std::array<bool, 256> plain = [] {
        std::array<bool, 256> table{};
        for (int c = 0x20; c < 256; ++c)
            table[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
        return table;
    }();
    out += '"';
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (plain[c])
            continue;
        out.append(text, start, i - start);
        start = i + 1;
        switch (c) {
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default: {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        }
        }
    }
    out.append(text, start, text.size() - start);
    out += '"';
}

bool isJsonNumber(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && text[i] == '-')
        ++i;
    if (i >= n || !isDigit(text[i]))
        return false;
    if (text[i] == '0')
        ++i;
    else
        while (i < n && isDigit(text[i]))
            ++i;
    if (i < n && text[i] == '.') {
        ++i;
        if (i >= n || !isDigit(text[i]))
            return false;
        while (i < n && isDigit(text[i]))
            ++i;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (i >= n || !isDigit(text[i]))
            return false;
        while (i < n && isDigit(text[i]))
            ++i;
    }
    return i == n;
}

std::string xsdTimestamp(std::string_view isoText, bool withZone)
{
    std::string out(isoText);
    const std::size_t space = out.find(' ');
    if (space == std::string::npos) // infinity and -infinity
        return out;
    out[space] = 'T';
    if (!withZone)
        return out;
    // After the time of day (and its fraction) comes the offset: +HH, +HH:MM or +HH:MM:SS.
    std::size_t i = space + 1;
    while (i < out.size() && (isDigit(out[i]) || out[i] == ':' || out[i] == '.'))
        ++i;
    if (i + 3 <= out.size() && (out[i] == '+' || out[i] == '-') && isDigit(out[i + 1]) && isDigit(out[i + 2]) &&
        (i + 3 == out.size() || out[i + 3] != ':'))
        out.insert(i + 3, ":00");
    return out;
}

} // namespace recordjson

} // namespace ulmora::backend
