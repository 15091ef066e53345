#pragma once

#include "platform/supabase/auth_state_stream.h"
#include "platform/ui/completer.h"
#include "production/repositories/auth_repository.h"
#include "production/repositories/workspace_repository.h"

#include <QList>
#include <QStringList>

#include <exception>
#include <memory>
#include <optional>

// Stand-ins for the authentication and workspace repositories in page tests, for what the real
// back end cannot do on demand: hold an answer back until the test releases it, fail the sign-in
// state stream, or answer a workspace check after a later sign-out.

// What a fake call answers: an error to throw, else its result.
struct FakeAnswer {
    std::exception_ptr error;
    SignUpOutcome signUp = SignUpOutcome::confirmationRequired;
    std::optional<Workspace> workspace;
};

// One call a page made; it waits until the test finishes it.
struct FakeCall {
    using Answer = FakeAnswer;

    QString operation;
    QStringList arguments;
    Completer<Answer> answer;
    // The caller has the answer and has done with it what it does at once: a test waits for this,
    // not for a time, before it looks at what the answer changed (or left alone).
    bool delivered = false;

    void succeed(Answer value = Answer()) { answer.complete(std::move(value)); }
    void fail(std::exception_ptr error) { answer.complete(Answer{std::move(error), {}, {}}); }
    // Fails with an AuthFailure carrying `message`.
    void failWithAuthFailure(const QString& message);
};

class FakeAuthRepository : public AuthRepository {
public:
    FakeAuthRepository();
    ~FakeAuthRepository() override;

    QCoro::Task<void> signInWithEmail(QString email, QString password) override;
    QCoro::Task<SignUpOutcome> signUpWithEmail(QString email, QString password) override;
    QCoro::Task<void> requestPasswordReset(QString email) override;
    QCoro::Task<void> confirmPasswordReset(QString code, QString email, QString newPassword) override;
    // Publishes the signed-out state at once and succeeds; counted in signOutCalls.
    QCoro::Task<void> signOut() override;
    [[nodiscard]] AuthStateSubscription sessionState(QObject* context, StateHandler onState,
                                                     ErrorHandler onError = {}) override;

    // Changes of the sign-in state as the service would report them.
    void publishSignedIn(const QString& userId = QStringLiteral("user-1"),
                         AuthChangeEvent event = AuthChangeEvent::signedIn);
    void publishSignedOut();
    void publishStreamError();

    // The calls made, oldest first (sign-out not included).
    QList<std::shared_ptr<FakeCall>> calls;
    int signOutCalls = 0;

private:
    std::shared_ptr<FakeCall> record(const QString& operation, QStringList arguments);

    std::unique_ptr<AuthStateStream> m_stream;
};

class FakeWorkspaceRepository : public WorkspaceRepository {
public:
    QCoro::Task<std::optional<Workspace>> getCurrentWorkspaceOrNull() override;
    QCoro::Task<Workspace> getCurrentWorkspace() override;
    QCoro::Task<Workspace> createWorkspace(QString name) override;

    QList<std::shared_ptr<FakeCall>> calls;

private:
    std::shared_ptr<FakeCall> record(const QString& operation, QStringList arguments);
};
