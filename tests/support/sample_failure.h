#pragma once

#include "platform/supabase/backend_error.h"
#include "production/repositories/repository_failure.h"

// A failure type and message mapping of the shape every back-end repository has, for tests of
// the shared conventions: 42501 gives the permission sentence, everything else the fallback.
class SampleFailure : public RepositoryFailure {
public:
    using RepositoryFailure::RepositoryFailure;
};

inline QString sampleFailureMessage(const BackendError& error)
{
    if (error.code() == QLatin1String("42501"))
        return QString::fromLatin1(RepositoryFailure::kPermissionMessage);
    return QStringLiteral("Could not save. Please try again.");
}
