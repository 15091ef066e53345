#include "production/supabase/repositories/error_message_rules.h"

#include "platform/supabase/backend_error.h"

namespace {

bool matches(const ErrorMessageRule& rule, const BackendError& error)
{
    if (error.code() != QLatin1String(rule.code))
        return false;
    for (const char* fragment : rule.fragments) {
        if (fragment && !error.message().contains(QString::fromUtf8(fragment), Qt::CaseSensitive))
            return false;
    }
    return true;
}

} // namespace

QString chooseErrorMessage(const BackendError& error, std::span<const ErrorMessageRule> rules, const char* fallback)
{
    return chooseRefusal(error, rules, fallback).first;
}

std::pair<QString, RepositoryFailure::Kind> chooseRefusal(const BackendError& error,
                                                          std::span<const ErrorMessageRule> rules, const char* fallback)
{
    for (const ErrorMessageRule& rule : rules) {
        if (matches(rule, error))
            return {QString::fromUtf8(rule.sentence),
                    rule.figuresChanged ? RepositoryFailure::Kind::figuresChanged : RepositoryFailure::Kind::refused};
    }
    return {QString::fromUtf8(fallback), RepositoryFailure::Kind::refused};
}
