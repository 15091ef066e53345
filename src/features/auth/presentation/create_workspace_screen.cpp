#include "features/auth/presentation/create_workspace_screen.h"

#include "features/auth/presentation/sign_out_request.h"
#include "platform/diagnostics/caught_failure.h"
#include "production/repositories/repository_failure.h"
#include "production/repositories/workspace_repository.h"

CreateWorkspaceScreen::CreateWorkspaceScreen(WorkspaceRepository& workspaces, AuthRepository& auth,
                                             std::function<void(const Workspace&)> onCreated, QWidget* parent)
    : AuthFormPage(QStringLiteral("Create your workspace"),
                   QStringLiteral("You're almost there — name the business you're managing."), parent)
    , m_workspaces(workspaces)
    , m_auth(auth)
    , m_onCreated(std::move(onCreated))
{
    setObjectName(QStringLiteral("createWorkspaceScreen"));
    m_name = addField(QStringLiteral("workspaceNameField"), QStringLiteral("e.g. Velmor Properties"),
                      QStringLiteral("business"), KeyboardKind::text, InputAction::done);
    m_name->setRule(AppTextField::requiredRule(QStringLiteral("Enter a name for your workspace")));
    addSubmitButton(QStringLiteral("Create workspace"));
    addLink(QStringLiteral("signOutLink"), {}, QStringLiteral("Sign out"), [this] { signOut(); });
}

void CreateWorkspaceScreen::signOut()
{
    requestSignOut(m_auth);
}

bool CreateWorkspaceScreen::validate()
{
    return m_name->check();
}

ScopedTask<> CreateWorkspaceScreen::submit()
{
    const QString name = m_name->text().trimmed();
    setBusy(true);
    try {
        const Workspace workspace = co_await m_workspaces.createWorkspace(name);
        setBusy(false);
        // The gate replaces this page with the shell.
        const std::function<void(const Workspace&)> onCreated = m_onCreated;
        if (onCreated) {
            onCreated(workspace);
        }
        co_return;
    } catch (const RepositoryFailure& failure) {
        logCaught("Creating the workspace");
        // The answer was lost after the workspace may have been made: pressed again, the page opens
        // the workspace the back end holds for the user, never a second one.
        setServerError(failure.outcomeUnknown() ? failure.message() : QString::fromUtf8(kCreateFailedMessage));
    } catch (...) {
        logCaught("Creating the workspace");
        // Whatever else went wrong, the back end's own words are not shown.
        setServerError(QString::fromUtf8(kCreateFailedMessage));
    }
    setBusy(false);
}
