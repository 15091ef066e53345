#pragma once

#include "platform/supabase/json_bytes.h"

#include <cstddef>
#include <functional>
#include <optional>

// Reads JSON text into the value the general JSON parser would build from it, several times
// quicker on the back end's long lists: strings are copied in runs rather than byte by byte, and
// numbers are converted straight from the text.
//
// It takes only what it is sure of: any text it does not take (malformed text, a byte-order mark,
// a number out of range, nesting deeper than 512 levels) gives nothing, and the caller hands that
// text to the general parser, which has the last word on it.
std::optional<Json> readJsonQuickly(const char* begin, const char* end);

// Reads a JSON text that is a list and hands each of its elements to `take` as soon as it is read,
// so that the list is never held whole; gives the number of elements. The elements are the values
// readJsonQuickly would build. Text that is not a list, or that it does not take, gives nothing;
// elements before the point where it gave up have been handed over by then. An element is valid
// only during its call of `take`: the next one is read into the same value.
std::optional<std::size_t> readJsonListQuickly(const char* begin, const char* end,
                                               const std::function<void(const Json&)>& take);
