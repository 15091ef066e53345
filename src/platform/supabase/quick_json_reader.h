#pragma once

#include "platform/supabase/json_bytes.h"

#include <optional>

// Reads JSON text into the value the general JSON parser would build from it, several times
// quicker on the back end's long lists: strings are copied in runs rather than byte by byte, and
// numbers are converted straight from the text.
//
// It takes only what it is sure of: any text it does not take (malformed text, a byte-order mark,
// a number out of range, nesting deeper than 512 levels) gives nothing, and the caller hands that
// text to the general parser, which has the last word on it.
std::optional<Json> readJsonQuickly(const char* begin, const char* end);
