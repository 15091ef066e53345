#include "platform/supabase/rows_after.h"

#include <QStringList>

namespace {

// A value as a filter holds it: texts as they are, whole numbers and truth values written out.
std::optional<QString> plainValue(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string&>());
    if (value.is_number_integer())
        return QString::fromStdString(value.dump());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return std::nullopt; // a fraction may not come back as the same number
}

// A value inside an `or` group: texts double-quoted, since the group reserves commas, dots, colons
// and parentheses, which dates and times hold.
std::optional<QString> groupValue(const Json& value)
{
    std::optional<QString> text = plainValue(value);
    if (text && value.is_string()) {
        text->replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return QLatin1Char('"') + *text + QLatin1Char('"');
    }
    return text;
}

QString beyond(const SortKey& key)
{
    return key.descending ? QStringLiteral(".lt.") : QStringLiteral(".gt.");
}

// The rows after `last` in keys[i] and the keys after it, as one condition of the group syntax.
std::optional<QString> after(const std::vector<SortKey>& keys, const std::vector<Json>& last, std::size_t i)
{
    const SortKey& key = keys[i];
    const bool unique = i + 1 == keys.size();
    if (last[i].is_null()) {
        // Nulls come last: only rows null here too can follow, ordered by the keys after this one.
        if (unique)
            return std::nullopt;
        const std::optional<QString> rest = after(keys, last, i + 1);
        if (!rest)
            return std::nullopt;
        return QStringLiteral("and(%1.is.null,%2)").arg(key.column, *rest);
    }
    const std::optional<QString> value = groupValue(last[i]);
    if (!value)
        return std::nullopt;
    if (unique)
        return key.column + beyond(key) + *value;
    const std::optional<QString> rest = after(keys, last, i + 1);
    if (!rest)
        return std::nullopt;
    return QStringLiteral("or(%1%2%3,%1.is.null,and(%1.eq.%3,%4))").arg(key.column, beyond(key), *value, *rest);
}

// A condition of the group syntax as a parameter of its own: `or=(…)`, `and=(…)`.
std::pair<QString, QString> groupParameter(const QString& condition)
{
    for (const QString& group : {QStringLiteral("or"), QStringLiteral("and")}) {
        if (condition.startsWith(group + QLatin1Char('(')))
            return {group, condition.mid(group.size())};
    }
    return {QStringLiteral("and"), QLatin1Char('(') + condition + QLatin1Char(')')};
}

} // namespace

std::optional<QueryParameters> rowsAfterFilters(const std::vector<SortKey>& keys, const std::vector<Json>& last,
                                                RowsAfter step)
{
    if (keys.empty() || last.size() != keys.size())
        return std::nullopt;
    const SortKey& first = keys.front();
    const bool unique = keys.size() == 1;
    const std::optional<QString> value = plainValue(last.front());
    if (last.front().is_null() || step == RowsAfter::nullsOfFirstKey) {
        if (unique)
            return std::nullopt;
        QueryParameters filters{{first.column, QStringLiteral("is.null")}};
        if (!last.front().is_null())
            return filters; // the first of the rows whose first key is null
        const std::optional<QString> rest = after(keys, last, 1);
        if (!rest)
            return std::nullopt;
        filters.push_back(groupParameter(*rest));
        return filters;
    }
    if (!value)
        return std::nullopt;
    if (unique || step == RowsAfter::pastFirstKey)
        return QueryParameters{{first.column, beyond(first).mid(1) + *value}};
    if (step == RowsAfter::tiesOfFirstKey) {
        const std::optional<QString> id = plainValue(last[1]);
        if (keys.size() != 2 || !id)
            return std::nullopt;
        return QueryParameters{{first.column, QStringLiteral("eq.") + *value},
                               {keys[1].column, beyond(keys[1]).mid(1) + *id}};
    }
    const std::optional<QString> quoted = groupValue(last.front());
    const std::optional<QString> rest = after(keys, last, 1);
    if (!rest)
        return std::nullopt;
    return QueryParameters{
        {first.column, (first.descending ? QStringLiteral("lte.") : QStringLiteral("gte.")) + *value},
        {QStringLiteral("or"),
         QStringLiteral("(%1%2%3,and(%1.eq.%3,%4))").arg(first.column, beyond(first), *quoted, *rest)}};
}
