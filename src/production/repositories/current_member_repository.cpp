#include "production/repositories/current_member_repository.h"

QString CurrentMemberRepository::fallbackDisplayName(const std::optional<QString>& email)
{
    if (!email || email->isEmpty())
        return QStringLiteral("Signed in");
    const qsizetype at = email->indexOf(QLatin1Char('@'));
    if (at <= 0)
        return *email;
    return email->left(at);
}
