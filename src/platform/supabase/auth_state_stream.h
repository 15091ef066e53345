#pragma once

#include "platform/supabase/auth_session.h"

#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

enum class AuthChangeEvent { initialSession, signedIn, signedOut, tokenRefreshed, userUpdated, passwordRecovery };

// One change of the sign-in state, with the session after it (none when signed out).
struct AuthStateEvent {
    AuthChangeEvent event = AuthChangeEvent::initialSession;
    std::optional<AuthSession> session;
};

namespace detail {
struct AuthStateListener;
}

// A listener's hold on the stream. Cancelling it (or destroying it) stops every later call, also
// one that is already queued; it may be cancelled from inside a handler. It stays valid after the
// stream is gone.
class AuthStateSubscription {
public:
    AuthStateSubscription() = default;
    AuthStateSubscription(AuthStateSubscription&& other) noexcept;
    AuthStateSubscription& operator=(AuthStateSubscription&& other) noexcept;
    AuthStateSubscription(const AuthStateSubscription&) = delete;
    AuthStateSubscription& operator=(const AuthStateSubscription&) = delete;
    ~AuthStateSubscription();

    void cancel();
    bool isActive() const;

private:
    friend class AuthStateStream;
    explicit AuthStateSubscription(std::shared_ptr<detail::AuthStateListener> listener);
    std::shared_ptr<detail::AuthStateListener> m_listener;
};

// The stream of sign-in state changes. A new listener first receives the most recent event (on the
// next turn of the event loop, unless a newer event reaches it before), then every later event as it
// happens, in order, on the user-interface thread.
class AuthStateStream : public QObject {
    Q_OBJECT
public:
    using EventHandler = std::function<void(const AuthStateEvent&)>;
    using ErrorHandler = std::function<void(std::exception_ptr)>;

    explicit AuthStateStream(QObject* parent = nullptr);
    ~AuthStateStream() override;

    // Handlers run only while `context` (required) lives and the subscription is active.
    [[nodiscard]] AuthStateSubscription subscribe(QObject* context, EventHandler onEvent, ErrorHandler onError = {});

    // The most recent event; nothing before the client has started.
    const std::optional<AuthStateEvent>& current() const { return m_current; }

    void publish(AuthStateEvent event);
    void publishError(std::exception_ptr error);

private:
    void replay(const std::weak_ptr<detail::AuthStateListener>& listener);
    std::vector<std::shared_ptr<detail::AuthStateListener>> liveListeners();

    std::optional<AuthStateEvent> m_current;
    std::vector<std::shared_ptr<detail::AuthStateListener>> m_listeners;
};
