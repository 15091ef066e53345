#include "pg_error_mapping.h"

namespace ulmora::backend {

int statusForSqlState(const std::string& s, bool anonymous)
{
    auto starts = [&](const char* prefix) { return s.rfind(prefix, 0) == 0; };
    if (s == "23503" || s == "23505")
        return 409;
    if (s == "P0001")
        return 400;
    if (s == "42501")
        return anonymous ? 401 : 403;
    if (s == "42883" || s == "42P01")
        return 404;
    if (s == "25006")
        return 405;
    if (starts("08") || starts("53"))
        return 503;
    if (starts("0L") || starts("0P") || starts("28"))
        return 403;
    if (starts("54"))
        return 413;
    if (starts("09") || starts("25") || starts("2D") || starts("38") || starts("39") || starts("3B") || starts("40") ||
        starts("55") || starts("57") || starts("58") || starts("F0") || starts("HV") || starts("P0") || starts("XX"))
        return 500;
    return 400;
}

ApiError toApiError(const PgError& error, bool anonymous)
{
    auto optional = [](const std::string& text) -> nlohmann::ordered_json {
        if (text.empty())
            return nullptr;
        return text;
    };
    return ApiError::rest(statusForSqlState(error.sqlstate(), anonymous), error.sqlstate(), error.what(),
                          optional(error.detail()), optional(error.hint()));
}

} // namespace ulmora::backend
