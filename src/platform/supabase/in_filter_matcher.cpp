#include "platform/supabase/in_filter_matcher.h"

#include <QStringEncoder>

#include <cstddef>
#include <vector>

InFilterMatcher::InFilterMatcher(const QString& column, const QStringList& values)
    : m_column(column.toStdString())
{
    // The items' UTF-8 one after another in one text, looked up through views of it: tens of
    // thousands of ids make one allocation, not one each.
    QStringEncoder utf8(QStringEncoder::Utf8);
    qsizetype capacity = 0;
    for (const QString& value : values)
        capacity += utf8.requiredSpace(value.size());
    m_text.resize(static_cast<std::size_t>(capacity));
    std::vector<std::size_t> ends;
    ends.reserve(static_cast<std::size_t>(values.size()));
    char* out = m_text.data();
    for (const QString& value : values) {
        out = utf8.appendToBuffer(out, value);
        ends.push_back(static_cast<std::size_t>(out - m_text.data()));
    }
    m_wanted.reserve(ends.size());
    std::size_t start = 0;
    for (const std::size_t end : ends) {
        m_wanted.insert(std::string_view(m_text).substr(start, end - start));
        start = end;
    }
}

bool InFilterMatcher::matches(const Json& row) const
{
    const auto value = row.is_object() ? row.find(m_column) : row.end();
    if (value == row.end() || value->is_null())
        return false; // as in the back end, a null is in no list
    if (value->is_string())
        return m_wanted.contains(std::string_view(value->get_ref<const std::string&>()));
    return m_wanted.contains(std::string_view(value->dump()));
}
