#include "platform/supabase/list_read_plan.h"

#include "platform/supabase/in_filter_values.h"
#include "platform/supabase/supabase_client.h"

#include <algorithm>
#include <limits>

namespace {

// Room left in the URL for the paging parameters added to each part of a split read.
constexpr int kPagingReserve = 96;
// A list read that would be split into more reads than this is read without its list instead.
constexpr std::size_t kMaxSplitReads = 8;

} // namespace

bool ListReadPlan::selectsAllColumns(const PostgrestQuery& query)
{
    return !query.m_select || *query.m_select == QLatin1String("*");
}

bool ListReadPlan::splits(const PostgrestQuery& query, const EncodedLength& length, int maxQueryLength)
{
    return length.query > maxQueryLength && length.longestIn && query.m_filters[*length.longestIn].values.size() >= 2;
}

ListReadPlan ListReadPlan::of(const PostgrestQuery& query)
{
    const SupabaseClientOptions& options = query.m_client->options();
    const int pathLength =
        static_cast<int>(urlWithQuery(options.url, QStringLiteral("/rest/v1/") + query.m_table, {}).toEncoded().size());
    const int maxQueryLength = options.maxUrlLength - pathLength - 1 - kPagingReserve;
    ListReadPlan plan;
    const EncodedLength length = measuredLength(query);
    if (!splits(query, length, maxQueryLength)) {
        plan.whole = query;
        return plan;
    }
    // Hundreds of reads one after another cost more than reading the rows without the list and
    // keeping the matching ones here; that needs the filtered column among the selected ones.
    const bool mayDropTheList = selectsAllColumns(query);
    std::optional<std::vector<PostgrestQuery>> parts = splitOnLongestIn(
        query, length, maxQueryLength, mayDropTheList ? kMaxSplitReads : std::numeric_limits<std::size_t>::max());
    if (parts && parts->size() == 1) {
        plan.whole = std::move(parts->front());
        return plan;
    }
    if (parts) {
        plan.parts = std::move(*parts);
        return plan;
    }
    plan.whole = query;
    plan.kept = plan.whole->m_filters[*length.longestIn];
    plan.whole->m_filters.erase(plan.whole->m_filters.begin() + static_cast<std::ptrdiff_t>(*length.longestIn));
    return plan;
}

std::vector<PostgrestQuery> ListReadPlan::splitForQueryLength(const PostgrestQuery& query, int maxQueryLength)
{
    if (query.m_method != PostgrestQuery::Method::get)
        return {query};
    const EncodedLength length = measuredLength(query);
    if (!splits(query, length, maxQueryLength))
        return {query};
    return *splitOnLongestIn(query, length, maxQueryLength, std::numeric_limits<std::size_t>::max());
}

ListReadPlan::EncodedLength ListReadPlan::measuredLength(const PostgrestQuery& query)
{
    // The `in` values are left out of the parameters and counted on their own: written out, a long
    // list of ids would be megabytes of text made only to be measured.
    EncodedLength length;
    qsizetype encoded = 0;
    for (const auto& [name, value] : query.parametersWith(false))
        encoded += (encoded ? 1 : 0) + percentEncodedLength(name) + 1 + percentEncodedLength(value, "*(),");
    for (std::size_t i = 0; i < query.m_filters.size(); ++i) {
        if (query.m_filters[i].op != QLatin1String("in"))
            continue;
        const int in = encodedInFilterLength(query.m_filters[i].values);
        encoded += in;
        if (in > length.longestInLength) {
            length.longestIn = i;
            length.longestInLength = in;
        }
    }
    length.query = static_cast<int>(encoded);
    return length;
}

std::optional<std::vector<PostgrestQuery>> ListReadPlan::splitOnLongestIn(const PostgrestQuery& query,
                                                                          const EncodedLength& length,
                                                                          int maxQueryLength, std::size_t maxParts)
{
    const int budget = std::max(maxQueryLength - (length.query - length.longestInLength), 1);
    // Each part holds at most `budget` of the encoded text, its own frame and commas included (only
    // an item longer than that makes a longer part), so a list this long surely takes more parts
    // than that, and is not split to see.
    const qint64 frame = encodedInFilterLength({});
    const qint64 fewestParts =
        (length.longestInLength - frame + 1 + budget - frame) / std::max<qint64>(budget - frame + 1, 1);
    if (static_cast<std::size_t>(std::max<qint64>(fewestParts, 1)) > maxParts)
        return std::nullopt;
    std::vector<QStringList> split = splitInValues(query.m_filters[*length.longestIn].values, budget);
    if (split.size() > maxParts)
        return std::nullopt;
    std::vector<PostgrestQuery> parts;
    for (QStringList& values : split) {
        PostgrestQuery part = query;
        part.m_filters[*length.longestIn].values = std::move(values);
        parts.push_back(std::move(part));
    }
    return parts;
}
