#include "api_error.h"

namespace ulmora::backend {

ApiError::ApiError(int status, nlohmann::ordered_json body)
    : std::runtime_error(body.value("message", body.value("msg", std::string("error"))))
    , m_status(status)
    , m_body(std::move(body))
{
}

ApiError ApiError::rest(int status, const std::string& code, const std::string& message,
                        const nlohmann::ordered_json& details, const nlohmann::ordered_json& hint)
{
    nlohmann::ordered_json body;
    body["code"] = code;
    body["details"] = details;
    body["hint"] = hint;
    body["message"] = message;
    return ApiError(status, std::move(body));
}

ApiError ApiError::auth(int status, const std::string& code, const std::string& message)
{
    nlohmann::ordered_json body;
    body["code"] = code;
    body["error_code"] = code;
    body["msg"] = message;
    body["message"] = message;
    return ApiError(status, std::move(body));
}

} // namespace ulmora::backend
