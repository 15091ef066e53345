#include "features/auth/presentation/sign_out_request.h"

#include "production/repositories/auth_repository.h"

namespace {

QCoro::Task<void> signOutQuietly(AuthRepository& auth)
{
    try {
        co_await auth.signOut();
    } catch (...) {
        // Deliberately not shown.
    }
}

} // namespace

void requestSignOut(AuthRepository& auth)
{
    signOutQuietly(auth);
}
