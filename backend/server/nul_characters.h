#pragma once

#include "api_error.h"
#include "http.h"

#include <nlohmann/json.hpp>

#include <string>

namespace ulmora::backend {

// PostgreSQL text cannot hold U+0000, and libpq hands every value over as a C string, so a value
// with a NUL in it would arrive cut short at the NUL ("ab\0cdefgh" as "ab"). Requests that carry
// one are refused instead: in a query parameter (`%00`) or in a JSON body (`\u0000`).

bool holdsNul(const std::string& text);

// Any string of the document, member names included, at any depth.
bool holdsNul(const nlohmann::json& document);

// The decoded query parameters, names and values.
bool parametersHoldNul(const httplib::Request& req);

// The refusals (400), in the shape of the authentication service or of the data interface, whose
// codes are PostgreSQL's for the same input: 22P05 for `\u0000` in JSON, 22021 for a NUL byte.
ApiError nulInBody(bool authService);
ApiError nulInParameters(bool authService);

} // namespace ulmora::backend
