#pragma once

#include "platform/ui/page.h"
#include "production/repositories/auth_repository.h"
#include "production/supabase/lazy_repository.h"

#include <QCoro/QCoroTask>

class AppButton;
class QLabel;

// The Settings destination: who is signed in, "Sign out", and the way to the backup page. A
// sign-out that succeeds reaches the gate, which replaces the shell; one that fails leaves the page
// as it was, without a message.
class SettingsScreen : public Page {
    Q_OBJECT
public:
    explicit SettingsScreen(bool showTitle = true, QWidget* parent = nullptr);
    ~SettingsScreen() override;

    bool isSigningOut() const { return m_signingOut; }
    QLabel* emailLabel() const { return m_email; }
    AppButton* signOutButton() const { return m_signOut; }
    AppButton* backupButton() const { return m_backup; }

private:
    ScopedTask<> signOut();
    void startSignOut();
    void openBackup();

    LazyRepository<AuthRepository> m_auth;
    bool m_signingOut = false;
    QLabel* m_email;
    AppButton* m_signOut;
    AppButton* m_backup;
};
