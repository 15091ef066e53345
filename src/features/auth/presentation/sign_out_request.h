#pragma once

class AuthRepository;

// Starts a sign-out without waiting for it. Its failure is not shown: a sign-out that succeeds
// reaches the gate through the sign-in state.
void requestSignOut(AuthRepository& auth);
