#pragma once

#include "pg_connection_pool.h"

#include <string>
#include <string_view>

namespace ulmora::backend {

// The JSON of records read as plain result columns, written as PostgreSQL's row_to_json writes
// them: members in column order under the result's column names; numbers and booleans bare (a
// number PostgreSQL prints that JSON cannot hold, such as NaN, as a string); json and jsonb as they
// are; dates and times in the XML Schema form; every other value as its text in a JSON string.
// Only the column types `isPlainColumnType` accepts may be given; any other column must come as
// json already (to_json in the statement). The session must print dates in the ISO style.
//
// Letting PostgreSQL render whole rows costs it more than the values' own output, and with its rows
// wrapped in row_to_json a read of tens of thousands of rows was planned as a sort where the plain
// read comes in order from an index.

// Whether a column of this type (as format_type() prints it) may be read as a plain result column.
bool isPlainColumnType(const std::string& formatType);

// Every row of `result` as a record, joined by `separator` into one array.
std::string recordArrayJson(const PgResult& result, std::string_view separator);

// One array of records written result by result, for an answer read in parts: the texts of next()
// and then finish(), joined, are recordArrayJson() of all the rows one after another.
class RecordArrayWriter {
public:
    explicit RecordArrayWriter(std::string_view separator);
    // The text of the records of `result` that follows the text given so far ("[" before the first).
    std::string next(const PgResult& result);
    // The rest of the array after the last records: "]" (all of it, "[]", when none came).
    std::string finish();

private:
    std::string m_separator;
    bool m_opened = false;
    long long m_records = 0;
};

// One row of `result` as a record.
std::string recordJson(const PgResult& result, int row);

// Parts of the writing, open for tests.
namespace recordjson {
// A text as a JSON string, escaped as PostgreSQL escapes it.
void appendQuoted(std::string& out, std::string_view text);
// Whether PostgreSQL would write this printed number bare (it is a JSON number).
bool isJsonNumber(std::string_view text);
// A timestamp as PostgreSQL prints it in the ISO style, rewritten as its JSON text writes it
// ('T' between day and time, a zone offset always with its minutes), without quotes.
std::string xsdTimestamp(std::string_view isoText, bool withZone);
} // namespace recordjson

} // namespace ulmora::backend
