#include "features/auth/presentation/auth_field_rules.h"

namespace AuthFieldRules {

QString emailError(const QString& email)
{
    const QString trimmed = email.trimmed();
    if (trimmed.contains(QLatin1Char('@')) && trimmed.size() > 3) {
        return {};
    }
    return QStringLiteral("Enter a valid email address");
}

QString newPasswordError(const QString& password)
{
    if (password.isEmpty()) {
        return QStringLiteral("Enter a password");
    }
    if (password.size() < kMinimumPasswordLength) {
        return QStringLiteral("Use at least 6 characters");
    }
    return {};
}

} // namespace AuthFieldRules
