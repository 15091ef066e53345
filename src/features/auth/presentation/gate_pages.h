#pragma once

#include "platform/ui/page.h"

#include <functional>

class AppButton;
class AuthLinkButton;

// The gate's own pages: the loading page, the set-up page and the workspace-check error page.

// A small spinner centred on an otherwise empty page.
class AuthLoadingScreen : public Page {
    Q_OBJECT
public:
    explicit AuthLoadingScreen(QWidget* parent = nullptr);
};

// "Setup required": the back end was not configured at build time. No controls.
class ConfigErrorScreen : public Page {
    Q_OBJECT
public:
    explicit ConfigErrorScreen(const QString& message, QWidget* parent = nullptr);
};

// "Something went wrong": the workspace could not be checked; "Retry" or "Sign out".
class WorkspaceCheckErrorScreen : public Page {
    Q_OBJECT
public:
    WorkspaceCheckErrorScreen(std::function<void()> onRetry, std::function<void()> onSignOut,
                              QWidget* parent = nullptr);

    AppButton* retryButton() const { return m_retry; }
    AuthLinkButton* signOutButton() const { return m_signOut; }

private:
    AppButton* m_retry;
    AuthLinkButton* m_signOut;
};
