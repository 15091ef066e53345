#pragma once

#include "features/auth/presentation/auth_form_page.h"
#include "production/entities/workspace.h"

#include <functional>

class AuthRepository;
class WorkspaceRepository;

// "Create your workspace": a signed-in user without a workspace names the business; the back end
// creates it with the user as its member and the gate opens the shell.
class CreateWorkspaceScreen : public AuthFormPage {
    Q_OBJECT
public:
    CreateWorkspaceScreen(WorkspaceRepository& workspaces, AuthRepository& auth,
                          std::function<void(const Workspace&)> onCreated, QWidget* parent = nullptr);

    AppTextField* nameField() const { return m_name; }

    static constexpr const char* kCreateFailedMessage =
        "Could not create your workspace. Check your connection and try again.";

protected:
    bool validate() override;
    ScopedTask<> submit() override;

private:
    void signOut();

    WorkspaceRepository& m_workspaces;
    AuthRepository& m_auth;
    std::function<void(const Workspace&)> m_onCreated;
    AppTextField* m_name;
};
