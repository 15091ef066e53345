#pragma once

#include <QString>

// The field rules shared by the signed-out pages. Each returns the error to show under the field,
// or empty text when the value is acceptable.
namespace AuthFieldRules {

// The trimmed address must contain "@" and be longer than 3 characters.
QString emailError(const QString& email);
// A password for a new account or a reset: not empty, at least 6 characters (never trimmed).
QString newPasswordError(const QString& password);

inline constexpr int kMinimumPasswordLength = 6;

} // namespace AuthFieldRules
