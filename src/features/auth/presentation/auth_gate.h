#pragma once

#include "platform/supabase/auth_state_stream.h"
#include "platform/ui/page.h"
#include "production/entities/auth_session_state.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AuthRepository;
class SignedOutFlow;
class WorkspaceRepository;

// What the gate starts and the repositories it makes once the back end has started. The standard
// set starts the shared client from the build-time settings and makes the Supabase repositories
// over it; tests start it against their own back end or hand in repositories of their own.
struct AuthGateServices {
    std::function<QCoro::Task<void>()> initialize;
    std::function<std::unique_ptr<AuthRepository>()> makeAuthRepository;
    std::function<std::unique_ptr<WorkspaceRepository>()> makeWorkspaceRepository;

    static AuthGateServices standard();
};

// The application's home page. It alone listens to the sign-in state and decides what the window
// shows: the loading page, the set-up page, the signed-out flow, the workspace check (and its error
// page), the workspace creation page or the shell.
class AuthGate : public Page {
    Q_OBJECT
public:
    enum class Phase { loading, configError, signedOut, checkingWorkspace, workspaceCheckError, needsWorkspace, ready };

    explicit AuthGate(AuthGateServices services = AuthGateServices::standard(), QWidget* parent = nullptr);
    ~AuthGate() override;

    Phase phase() const { return m_phase; }
    // The page of the current phase.
    QWidget* currentPage() const { return m_page; }

Q_SIGNALS:
    void phaseChanged(AuthGate::Phase phase);

private:
    ScopedTask<> bootstrap();
    void subscribe();
    void onSessionState(const AuthSessionState& state);
    void onSessionError();
    void startWorkspaceCheck();
    ScopedTask<> checkWorkspace();
    void signOut();
    void onParkedResetSettled();
    void setPhase(Phase phase);
    QWidget* buildPage(Phase phase);

    AuthGateServices m_services;
    std::shared_ptr<AuthRepository> m_authRepository;
    // Shared with the workspace check while it runs.
    std::shared_ptr<WorkspaceRepository> m_workspaceRepository;
    Phase m_phase = Phase::loading;
    std::optional<AuthStatus> m_lastStatus;
    AuthStateSubscription m_subscription;
    QString m_configError;
    // Raised by every sign-in state change taken and every new check: a check whose number is no
    // longer current when it answers is dropped.
    quint64 m_checkGeneration = 0;
    QPointer<QWidget> m_page;
    // The signed-out flow kept aside during the transient sign-in of a password reset; shown again
    // when the reset's sign-out follows, discarded when the gate goes anywhere else.
    QPointer<SignedOutFlow> m_parkedFlow;
    // A check's answer that arrived while the parked flow was still completing its reset: applied
    // when the reset settles unless the sign-in state changed meanwhile.
    std::optional<Phase> m_heldCheckResult;
    quint64 m_heldCheckGeneration = 0;
};
