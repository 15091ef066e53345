#pragma once

#include "api_error.h"
#include "pg_connection_pool.h"

namespace ulmora::backend {

// The hosted data interface's answer to a database error: its status and {code, message, details, hint}.
ApiError toApiError(const PgError& error, bool anonymous);
int statusForSqlState(const std::string& sqlstate, bool anonymous);

} // namespace ulmora::backend
