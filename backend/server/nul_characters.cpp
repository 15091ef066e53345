#include "nul_characters.h"

#include <vector>

namespace ulmora::backend {

bool holdsNul(const std::string& text)
{
    return text.find('\0') != std::string::npos;
}

// Walked with a list of its own rather than by recursion: a body may nest arrays a million deep.
bool holdsNul(const nlohmann::json& document)
{
    std::vector<const nlohmann::json*> pending{&document};
    while (!pending.empty()) {
        const nlohmann::json& value = *pending.back();
        pending.pop_back();
        if (value.is_string()) {
            if (holdsNul(value.get_ref<const std::string&>()))
                return true;
        } else if (value.is_object()) {
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (holdsNul(it.key()))
                    return true;
                pending.push_back(&it.value());
            }
        } else if (value.is_array()) {
            for (const auto& element : value)
                pending.push_back(&element);
        }
    }
    return false;
}

bool parametersHoldNul(const httplib::Request& req)
{
    for (const auto& [name, value] : req.params)
        if (holdsNul(name) || holdsNul(value))
            return true;
    return false;
}

ApiError nulInBody(bool authService)
{
    if (authService)
        return ApiError::auth(400, "validation_failed",
                              "The request body holds a NUL character (\\u0000), which is not accepted");
    return ApiError::rest(400, "22P05", "unsupported Unicode escape sequence", "\\u0000 cannot be converted to text.");
}

ApiError nulInParameters(bool authService)
{
    if (authService)
        return ApiError::auth(400, "validation_failed",
                              "A query parameter holds a NUL character (%00), which is not accepted");
    return ApiError::rest(400, "22021", "invalid byte sequence for encoding \"UTF8\": 0x00",
                          "A query parameter holds a NUL character (%00), which text cannot hold.");
}

} // namespace ulmora::backend
