#pragma once

#include "platform/supabase/postgrest_query.h"

#include <cstddef>
#include <optional>
#include <vector>

// How a list read is sent. A read whose URL would be too long is split on its longest `in` filter
// into several reads, whose rows are joined in the order of the items (and sorted again by the
// query's sort keys when it has any); when that would take more than a few reads and every column
// is selected, the list is read without that filter and the rows outside it are dropped here.
class ListReadPlan {
public:
    // The plan for a read, within the URL length the client's options allow.
    static ListReadPlan of(const PostgrestQuery& query);
    // The reads a list read is sent as: itself, or one per part of its longest `in` filter when its
    // encoded query would exceed `maxQueryLength`.
    static std::vector<PostgrestQuery> splitForQueryLength(const PostgrestQuery& query, int maxQueryLength);

    // One read (paged) gets every row, keeping only the rows that `kept` matches when set;
    std::optional<PostgrestQuery> whole;
    std::optional<PostgrestQuery::Filter> kept;
    // else each of these in turn.
    std::vector<PostgrestQuery> parts;

private:
    // The length of encodedQuery(parameters()), and which `in` filter is the longest and its
    // length, measured in one pass over the items: a list of tens of thousands of ids is long to
    // measure.
    struct EncodedLength {
        int query = 0;
        std::optional<std::size_t> longestIn;
        int longestInLength = 0;
    };
    static EncodedLength measuredLength(const PostgrestQuery& query);
    // Whether a read of that length is split (or read without its longest `in` filter).
    static bool splits(const PostgrestQuery& query, const EncodedLength& length, int maxQueryLength);
    static bool selectsAllColumns(const PostgrestQuery& query);
    // The read of that length as one read for each part of its longest `in` filter, each within
    // `maxQueryLength`; nothing when that takes more than `maxParts` reads.
    static std::optional<std::vector<PostgrestQuery>> splitOnLongestIn(const PostgrestQuery& query,
                                                                       const EncodedLength& length, int maxQueryLength,
                                                                       std::size_t maxParts);
};
