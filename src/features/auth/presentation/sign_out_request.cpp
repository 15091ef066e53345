/*
 * Runs a sign-out as a coroutine that nobody awaits, catching everything inside it, since no
 * caller is left to receive an exception.
 */
#include "features/auth/presentation/sign_out_request.h"

#include "platform/diagnostics/caught_failure.h"
#include "production/repositories/auth_repository.h"

namespace {

QCoro::Task<void> signOutQuietly(AuthRepository& auth)
{
    try {
        co_await auth.signOut();
    } catch (...) {
        logCaught("Signing out");
        // Deliberately not shown.
    }
}

} // namespace

void requestSignOut(AuthRepository& auth)
{
    signOutQuietly(auth);
}
