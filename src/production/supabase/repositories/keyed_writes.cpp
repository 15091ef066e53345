#include "production/supabase/repositories/keyed_writes.h"

#include "production/repositories/request_key.h"
#include "production/supabase/mappers/row_reading.h"

QString requestKeyOr(const std::optional<QString>& key)
{
    return key && !key->isEmpty() ? *key : newRequestKey();
}

Json withRowId(const QString& key, const Json& values)
{
    Json row = Json::object();
    row["id"] = textValue(key);
    for (auto it = values.begin(); it != values.end(); ++it)
        row[it.key()] = it.value();
    return row;
}
