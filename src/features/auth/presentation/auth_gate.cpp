#include "features/auth/presentation/auth_gate.h"

#include "app/navigation/app_shell.h"
#include "features/auth/presentation/create_workspace_screen.h"
#include "features/auth/presentation/gate_pages.h"
#include "features/auth/presentation/sign_out_request.h"
#include "features/auth/presentation/signed_out_flow.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/ui/navigator.h"
#include "production/repositories/auth_repository.h"
#include "production/repositories/state_error.h"
#include "production/repositories/workspace_repository.h"
#include "production/supabase/repository_factory.h"
#include "production/supabase/supabase_initializer.h"

#include <QVBoxLayout>

#include <utility>

AuthGateServices AuthGateServices::standard()
{
    AuthGateServices services;
    services.initialize = [] { return SupabaseInitializer::ensureInitialized(); };
    services.makeAuthRepository = []() -> std::unique_ptr<AuthRepository> {
        return makeRepository<AuthRepository>(SupabaseInitializer::client());
    };
    services.makeWorkspaceRepository = []() -> std::unique_ptr<WorkspaceRepository> {
        return makeRepository<WorkspaceRepository>(SupabaseInitializer::client());
    };
    return services;
}

AuthGate::AuthGate(AuthGateServices services, QWidget* parent)
    : Page(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("authGate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = buildPage(m_phase);
    layout->addWidget(m_page);
    bootstrap();
}

AuthGate::~AuthGate()
{
    m_subscription.cancel();
}

ScopedTask<> AuthGate::bootstrap()
{
    try {
        co_await m_services.initialize();
    } catch (const StateError& error) {
        m_configError = error.message();
        setPhase(Phase::configError);
        co_return;
    } catch (const std::exception& error) {
        // The back end could not be reached while starting (its stored session is kept for the next
        // start): the set-up page says what happened; a new start of the program tries again.
        m_configError = QString::fromUtf8(error.what());
        setPhase(Phase::configError);
        co_return;
    } catch (...) {
        logCaught("Starting the back-end client");
        setPhase(Phase::configError);
        co_return;
    }
    try {
        m_authRepository = m_services.makeAuthRepository();
        m_workspaceRepository = m_services.makeWorkspaceRepository();
    } catch (const std::exception& error) {
        m_configError = QString::fromUtf8(error.what());
        setPhase(Phase::configError);
        co_return;
    }
    subscribe();
}

void AuthGate::subscribe()
{
    m_subscription = m_authRepository->sessionState(
        this, [this](const AuthSessionState& state) { onSessionState(state); },
        [this](std::exception_ptr) { onSessionError(); });
}

void AuthGate::onSessionState(const AuthSessionState& state)
{
    if (!isShown()) {
        return;
    }
    if (m_lastStatus == state.status) {
        return;
    }
    m_lastStatus = state.status;
    ++m_checkGeneration;
    if (state.status == AuthStatus::signedOut) {
        if (Navigator* nav = navigator()) {
            nav->popUntilFirst();
        }
        setPhase(Phase::signedOut);
        return;
    }
    setPhase(Phase::checkingWorkspace);
    startWorkspaceCheck();
}

void AuthGate::onSessionError()
{
    if (!isShown()) {
        return;
    }
    m_lastStatus = AuthStatus::signedOut;
    ++m_checkGeneration;
    setPhase(Phase::signedOut);
}

void AuthGate::startWorkspaceCheck()
{
    checkWorkspace();
}

ScopedTask<> AuthGate::checkWorkspace()
{
    if (!isShown()) {
        co_return;
    }
    setPhase(Phase::checkingWorkspace);
    const quint64 generation = ++m_checkGeneration;
    Phase next = Phase::workspaceCheckError;
    const std::shared_ptr<WorkspaceRepository> workspaces = m_workspaceRepository;
    try {
        const std::optional<Workspace> workspace = co_await workspaces->getCurrentWorkspaceOrNull();
        next = workspace ? Phase::ready : Phase::needsWorkspace;
    } catch (...) {
        logCaught("Checking the workspace");
        // The error itself is not shown; the page offers Retry and Sign out.
        next = Phase::workspaceCheckError;
    }
    // Dropped when the sign-in state changed (or another check started) meanwhile: a signed-out user
    // must never see the workspace page or the shell.
    if (generation != m_checkGeneration || m_lastStatus != AuthStatus::signedIn) {
        co_return;
    }
    if (m_parkedFlow && m_parkedFlow->isCompletingReset()) {
        // The reset's sign-out is on its way; wait for the reset to settle.
        m_heldCheckResult = next;
        m_heldCheckGeneration = generation;
        co_return;
    }
    setPhase(next);
}

void AuthGate::signOut()
{
    if (m_authRepository) {
        requestSignOut(*m_authRepository);
    }
}

namespace {

bool showsLoadingPage(AuthGate::Phase phase)
{
    return phase == AuthGate::Phase::loading || phase == AuthGate::Phase::checkingWorkspace;
}

} // namespace

void AuthGate::onParkedResetSettled()
{
    const std::optional<Phase> held = std::exchange(m_heldCheckResult, std::nullopt);
    if (held && m_heldCheckGeneration == m_checkGeneration && m_lastStatus == AuthStatus::signedIn &&
        m_phase == Phase::checkingWorkspace) {
        setPhase(*held);
    }
}

void AuthGate::setPhase(Phase phase)
{
    if (phase == m_phase && m_page) {
        return;
    }
    const Phase previous = m_phase;
    m_phase = phase;
    if (!m_page || !showsLoadingPage(phase) || !showsLoadingPage(previous)) {
        QWidget* next = nullptr;
        m_heldCheckResult.reset();
        if (phase == Phase::signedOut && m_parkedFlow) {
            disconnect(m_parkedFlow, &SignedOutFlow::resetSettled, this, &AuthGate::onParkedResetSettled);
            next = m_parkedFlow;
            m_parkedFlow = nullptr;
        } else if (m_parkedFlow && phase != Phase::checkingWorkspace) {
            Route::retire(m_parkedFlow);
            m_parkedFlow = nullptr;
        }
        if (m_page) {
            layout()->removeWidget(m_page);
            auto* flow = qobject_cast<SignedOutFlow*>(m_page.data());
            if (flow && phase == Phase::checkingWorkspace && flow->isCompletingReset()) {
                flow->hide();
                m_parkedFlow = flow;
                connect(flow, &SignedOutFlow::resetSettled, this, &AuthGate::onParkedResetSettled,
                        Qt::QueuedConnection);
            } else {
                Route::retire(m_page);
            }
        }
        m_page = next ? next : buildPage(phase);
        layout()->addWidget(m_page);
        m_page->show();
    }
    Q_EMIT phaseChanged(phase);
}

QWidget* AuthGate::buildPage(Phase phase)
{
    switch (phase) {
    case Phase::loading:
    case Phase::checkingWorkspace:
        return new AuthLoadingScreen;
    case Phase::configError:
        return new ConfigErrorScreen(m_configError);
    case Phase::signedOut:
        return new SignedOutFlow(*m_authRepository);
    case Phase::workspaceCheckError:
        return new WorkspaceCheckErrorScreen([this] { startWorkspaceCheck(); }, [this] { signOut(); });
    case Phase::needsWorkspace:
        return new CreateWorkspaceScreen(*m_workspaceRepository, *m_authRepository,
                                         [this](const Workspace&) { setPhase(Phase::ready); });
    case Phase::ready:
        return new AppShell;
    }
    return new AuthLoadingScreen;
}
