#include "support/fake_auth_repositories.h"

#include "production/repositories/auth_failure.h"
#include "production/repositories/state_error.h"

#include <stdexcept>

void FakeCall::failWithAuthFailure(const QString& message)
{
    fail(std::make_exception_ptr(AuthFailure(message)));
}

namespace {

QCoro::Task<FakeCall::Answer> awaitAnswer(std::shared_ptr<FakeCall> call)
{
    std::optional<FakeCall::Answer> answer = co_await call->answer;
    call->delivered = true;
    if (!answer) {
        throw std::runtime_error("the fake call was cancelled");
    }
    if (answer->error) {
        std::rethrow_exception(answer->error);
    }
    co_return std::move(*answer);
}

AuthSession sessionOf(const QString& userId)
{
    AuthSession session;
    session.accessToken = QStringLiteral("access");
    session.refreshToken = QStringLiteral("refresh");
    session.user.id = userId;
    session.user.email = QStringLiteral("%1@example.test").arg(userId);
    return session;
}

} // namespace

FakeAuthRepository::FakeAuthRepository()
    : m_stream(std::make_unique<AuthStateStream>())
{
}

FakeAuthRepository::~FakeAuthRepository() = default;

std::shared_ptr<FakeCall> FakeAuthRepository::record(const QString& operation, QStringList arguments)
{
    auto call = std::make_shared<FakeCall>();
    call->operation = operation;
    call->arguments = std::move(arguments);
    calls.append(call);
    return call;
}

QCoro::Task<void> FakeAuthRepository::signInWithEmail(QString email, QString password)
{
    QStringList arguments;
    arguments << email << password;
    std::shared_ptr<FakeCall> call = record(QStringLiteral("signIn"), arguments);
    co_await awaitAnswer(call);
}

QCoro::Task<SignUpOutcome> FakeAuthRepository::signUpWithEmail(QString email, QString password)
{
    QStringList arguments;
    arguments << email << password;
    std::shared_ptr<FakeCall> call = record(QStringLiteral("signUp"), arguments);
    const FakeCall::Answer answer = co_await awaitAnswer(call);
    co_return answer.signUp;
}

QCoro::Task<void> FakeAuthRepository::requestPasswordReset(QString email)
{
    QStringList arguments;
    arguments << email;
    std::shared_ptr<FakeCall> call = record(QStringLiteral("requestReset"), arguments);
    co_await awaitAnswer(call);
}

QCoro::Task<void> FakeAuthRepository::confirmPasswordReset(QString code, QString email, QString newPassword)
{
    QStringList arguments;
    arguments << code << email << newPassword;
    std::shared_ptr<FakeCall> call = record(QStringLiteral("confirmReset"), arguments);
    co_await awaitAnswer(call);
}

QCoro::Task<void> FakeAuthRepository::signOut()
{
    ++signOutCalls;
    publishSignedOut();
    co_return;
}

AuthStateSubscription FakeAuthRepository::sessionState(QObject* context, StateHandler onState, ErrorHandler onError)
{
    return m_stream->subscribe(
        context,
        [onState](const AuthStateEvent& event) {
            if (event.event == AuthChangeEvent::passwordRecovery) {
                return;
            }
            onState(event.session ? AuthSessionState::signedIn(event.session->user.id) : AuthSessionState::signedOut());
        },
        std::move(onError));
}

void FakeAuthRepository::publishSignedIn(const QString& userId, AuthChangeEvent event)
{
    m_stream->publish(AuthStateEvent{event, sessionOf(userId)});
}

void FakeAuthRepository::publishSignedOut()
{
    m_stream->publish(AuthStateEvent{AuthChangeEvent::signedOut, std::nullopt});
}

void FakeAuthRepository::publishStreamError()
{
    m_stream->publishError(std::make_exception_ptr(std::runtime_error("the sign-in state stream failed")));
}

std::shared_ptr<FakeCall> FakeWorkspaceRepository::record(const QString& operation, QStringList arguments)
{
    auto call = std::make_shared<FakeCall>();
    call->operation = operation;
    call->arguments = std::move(arguments);
    calls.append(call);
    return call;
}

QCoro::Task<std::optional<Workspace>> FakeWorkspaceRepository::getCurrentWorkspaceOrNull()
{
    std::shared_ptr<FakeCall> call = record(QStringLiteral("check"), {});
    const FakeCall::Answer answer = co_await awaitAnswer(call);
    co_return answer.workspace;
}

QCoro::Task<Workspace> FakeWorkspaceRepository::getCurrentWorkspace()
{
    std::shared_ptr<FakeCall> call = record(QStringLiteral("get"), {});
    const FakeCall::Answer answer = co_await awaitAnswer(call);
    if (!answer.workspace) {
        throw StateError(QStringLiteral("The signed-in user is not a member of any workspace yet."));
    }
    co_return *answer.workspace;
}

QCoro::Task<Workspace> FakeWorkspaceRepository::createWorkspace(QString name)
{
    QStringList arguments;
    arguments << name;
    std::shared_ptr<FakeCall> call = record(QStringLiteral("create"), arguments);
    const FakeCall::Answer answer = co_await awaitAnswer(call);
    co_return answer.workspace.value_or(Workspace{QStringLiteral("ws-1"), name});
}
