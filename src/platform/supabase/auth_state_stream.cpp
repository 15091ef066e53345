#include "platform/supabase/auth_state_stream.h"

#include <QTimer>

#include <algorithm>

namespace detail {

struct AuthStateListener {
    QPointer<QObject> context;
    AuthStateStream::EventHandler onEvent;
    AuthStateStream::ErrorHandler onError;
    bool active = true;
    bool replayPending = false;

    bool isLive() const { return active && context; }
};

} // namespace detail

AuthStateSubscription::AuthStateSubscription(std::shared_ptr<detail::AuthStateListener> listener)
    : m_listener(std::move(listener))
{
}

AuthStateSubscription::AuthStateSubscription(AuthStateSubscription&& other) noexcept
    : m_listener(std::move(other.m_listener))
{
}

AuthStateSubscription& AuthStateSubscription::operator=(AuthStateSubscription&& other) noexcept
{
    if (this != &other) {
        cancel();
        m_listener = std::move(other.m_listener);
    }
    return *this;
}

AuthStateSubscription::~AuthStateSubscription()
{
    cancel();
}

void AuthStateSubscription::cancel()
{
    if (!m_listener)
        return;
    m_listener->active = false;
    // The handlers may hold what the listener's owner is tearing down; let go of them at once.
    m_listener->onEvent = nullptr;
    m_listener->onError = nullptr;
    m_listener.reset();
}

bool AuthStateSubscription::isActive() const
{
    return m_listener && m_listener->isLive();
}

AuthStateStream::AuthStateStream(QObject* parent)
    : QObject(parent)
{
}

AuthStateStream::~AuthStateStream()
{
    for (const auto& listener : m_listeners)
        listener->active = false;
}

AuthStateSubscription AuthStateStream::subscribe(QObject* context, EventHandler onEvent, ErrorHandler onError)
{
    Q_ASSERT(context);
    auto listener = std::make_shared<detail::AuthStateListener>();
    listener->context = context;
    listener->onEvent = std::move(onEvent);
    listener->onError = std::move(onError);
    m_listeners.push_back(listener);
    if (m_current) {
        listener->replayPending = true;
        std::weak_ptr<detail::AuthStateListener> weak = listener;
        QTimer::singleShot(0, this, [this, weak] { replay(weak); });
    }
    return AuthStateSubscription(listener);
}

void AuthStateStream::replay(const std::weak_ptr<detail::AuthStateListener>& weak)
{
    const auto listener = weak.lock();
    if (!listener || !listener->replayPending || !listener->isLive() || !m_current)
        return;
    listener->replayPending = false;
    const AuthStateEvent event = *m_current;
    const auto handler = listener->onEvent;
    if (handler)
        handler(event);
}

std::vector<std::shared_ptr<detail::AuthStateListener>> AuthStateStream::liveListeners()
{
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(),
                                     [](const auto& listener) { return !listener->isLive(); }),
                      m_listeners.end());
    return m_listeners;
}

void AuthStateStream::publish(AuthStateEvent event)
{
    m_current = event;
    for (const auto& listener : liveListeners()) {
        if (!listener->isLive())
            continue; // cancelled by an earlier handler of this event
        listener->replayPending = false;
        const auto handler = listener->onEvent;
        if (handler)
            handler(event);
    }
}

void AuthStateStream::publishError(std::exception_ptr error)
{
    for (const auto& listener : liveListeners()) {
        if (!listener->isLive())
            continue;
        const auto handler = listener->onError;
        if (handler)
            handler(error);
    }
}
