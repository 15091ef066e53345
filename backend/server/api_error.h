#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace ulmora::backend {

// An answer with an error status. The body has the hosted back end's shape:
// {code, message, details, hint} for the data interface, {code, error_code, msg, ...} for auth.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, nlohmann::ordered_json body);

    int status() const { return m_status; }
    const nlohmann::ordered_json& body() const { return m_body; }

    // Data interface (REST and RPC) error.
    static ApiError rest(int status, const std::string& code, const std::string& message,
                         const nlohmann::ordered_json& details = nullptr, const nlohmann::ordered_json& hint = nullptr);
    // Authentication service error.
    static ApiError auth(int status, const std::string& code, const std::string& message);

private:
    int m_status;
    nlohmann::ordered_json m_body;
};

} // namespace ulmora::backend
