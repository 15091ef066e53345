#pragma once

#include <string>
#include <string_view>

namespace ulmora::backend::crypto {

std::string randomBytes(std::size_t count);
std::string randomToken(std::size_t bytes = 32); // base64url, no padding
std::string randomDigits(int count);             // uniformly drawn decimal digits
std::string base64UrlEncode(std::string_view data);
bool base64UrlDecode(std::string_view text, std::string& out);
std::string hmacSha256(std::string_view key, std::string_view data);
std::string sha256Hex(std::string_view data);
bool constantTimeEquals(std::string_view a, std::string_view b);

} // namespace ulmora::backend::crypto
