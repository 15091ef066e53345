#pragma once

#include "platform/supabase/json_bytes.h"
#include "platform/supabase/url_query.h"

#include <QString>

#include <optional>
#include <vector>

// The filters that pick the rows coming after one row in a sort order, so that a long read can go
// on from the last row it has instead of from a position: the back end then starts each page where
// the last one ended, through an index in that order, instead of stepping over every row before it.
//
// The order is a list of keys, nulls last in each, and its last key is unique and never null.
// `last` holds that row's value of each key, in the same order. For keys a (descending), b the rows
// after (x, y) whose a is not null are
//   a=lte.x & or=(a.lt."x",and(a.eq."x",<the rows after y in b>))
// The bound on a alone lets the back end start the page at x. Where many rows share x, that start
// still steps over the ones already read; so a read deep into such a run asks for the rest of the
// run alone (`tiesOfFirstKey`: a=eq.x & b=lt.y, two keys only), then for the rows past it
// (`pastFirstKey`: a=lt.x). The rows whose a is null come after all of them and are asked for once
// those have run out (`nullsOfFirstKey`: a=is.null). When a is null already, the rows after are
// those with a null and after y in b.
// Nothing when a value cannot be written back exactly (a fraction, an object), the unique key is
// null, or the step does not apply to the keys; the read then goes on by position.
struct SortKey {
    QString column;
    bool descending = true;
};
enum class RowsAfter { row, tiesOfFirstKey, pastFirstKey, nullsOfFirstKey };
std::optional<QueryParameters> rowsAfterFilters(const std::vector<SortKey>& keys, const std::vector<Json>& last,
                                                RowsAfter step = RowsAfter::row);
