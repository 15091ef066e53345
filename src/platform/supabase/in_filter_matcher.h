#pragma once

#include "platform/supabase/json_bytes.h"

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <unordered_set>

// Whether a row's value in the column of an `in` filter is one of its items, as the back end
// would judge it: for a list read without that filter, whose rows outside it are dropped here.
class InFilterMatcher {
public:
    InFilterMatcher(const QString& column, const QStringList& values);
    InFilterMatcher(const InFilterMatcher&) = delete; // its set looks into its own text
    InFilterMatcher& operator=(const InFilterMatcher&) = delete;
    bool matches(const Json& row) const;

private:
    std::string m_column;
    std::string m_text; // every item, one after another
    std::unordered_set<std::string_view> m_wanted;
};
