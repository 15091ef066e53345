#pragma once

#include <string_view>

namespace ulmora::backend {

// The deepest a request body may nest arrays and objects. The program's bodies nest a few levels;
// the limit keeps a body nested thousands deep from the parts of the service (and of PostgreSQL)
// that take one level at a time on the stack.
constexpr int kMaxJsonDepth = 64;

// Whether the JSON text `text` nests arrays and objects deeper than `depth`, read before the text
// is parsed (strings are passed over; the text need not be valid JSON).
bool nestsDeeperThan(std::string_view text, int depth);

} // namespace ulmora::backend
