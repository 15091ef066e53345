#include "platform/supabase/auth_state_stream.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

AuthStateEvent eventOf(AuthChangeEvent kind, const QString& userId = {})
{
    AuthStateEvent event;
    event.event = kind;
    if (!userId.isEmpty()) {
        AuthSession session;
        session.user.id = userId;
        event.session = session;
    }
    return event;
}

using Seen = std::vector<std::pair<AuthChangeEvent, QString>>;

AuthStateStream::EventHandler recorder(Seen& seen)
{
    return [&seen](const AuthStateEvent& event) {
        seen.emplace_back(event.event, event.session ? event.session->user.id : QString());
    };
}

void spinEventLoop()
{
    QTest::qWait(0);
    QCoreApplication::processEvents();
}

} // namespace

class TestAuthStateStream : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newListenerGetsTheMostRecentEventFirst()
    {
        AuthStateStream stream;
        QObject context;
        stream.publish(eventOf(AuthChangeEvent::initialSession));
        stream.publish(eventOf(AuthChangeEvent::signedIn, QStringLiteral("u1")));

        Seen seen;
        const AuthStateSubscription subscription = stream.subscribe(&context, recorder(seen));
        QVERIFY(seen.empty()); // delivered on the next turn of the loop, after subscribe() returned
        spinEventLoop();
        QCOMPARE(seen.size(), std::size_t(1));
        QCOMPARE(seen[0].first, AuthChangeEvent::signedIn);
        QCOMPARE(seen[0].second, QStringLiteral("u1"));

        stream.publish(eventOf(AuthChangeEvent::signedOut));
        QCOMPARE(seen.size(), std::size_t(2));
        QCOMPARE(seen[1].first, AuthChangeEvent::signedOut);
        QCOMPARE(stream.current()->event, AuthChangeEvent::signedOut);
    }

    void listenerBeforeTheFirstEventGetsItOnce()
    {
        AuthStateStream stream;
        QObject context;
        Seen seen;
        const AuthStateSubscription subscription = stream.subscribe(&context, recorder(seen));
        spinEventLoop();
        QVERIFY(seen.empty());
        stream.publish(eventOf(AuthChangeEvent::initialSession));
        spinEventLoop();
        QCOMPARE(seen.size(), std::size_t(1));
    }

    void newerEventReplacesThePendingReplay()
    {
        AuthStateStream stream;
        QObject context;
        stream.publish(eventOf(AuthChangeEvent::initialSession));
        Seen seen;
        const AuthStateSubscription subscription = stream.subscribe(&context, recorder(seen));
        stream.publish(eventOf(AuthChangeEvent::signedIn, QStringLiteral("u2")));
        spinEventLoop();
        QCOMPARE(seen.size(), std::size_t(1)); // not the stale initial event, nor the new one twice
        QCOMPARE(seen[0].first, AuthChangeEvent::signedIn);
    }

    void cancelledOrDestroyedListenersHearNothing()
    {
        AuthStateStream stream;
        stream.publish(eventOf(AuthChangeEvent::initialSession));
        Seen cancelled;
        Seen destroyedContext;
        Seen movedOver;
        {
            auto context = std::make_unique<QObject>();
            QObject other;
            AuthStateSubscription first = stream.subscribe(&other, recorder(cancelled));
            first.cancel(); // the queued replay is dropped too
            QVERIFY(!first.isActive());
            const AuthStateSubscription second = stream.subscribe(context.get(), recorder(destroyedContext));
            context.reset();
            QVERIFY(!second.isActive());
            AuthStateSubscription third = stream.subscribe(&other, recorder(movedOver));
            AuthStateSubscription holder = std::move(third);
            spinEventLoop();
            QCOMPARE(movedOver.size(), std::size_t(1));
        } // holder destroyed: cancelled
        stream.publish(eventOf(AuthChangeEvent::signedOut));
        spinEventLoop();
        QVERIFY(cancelled.empty());
        QVERIFY(destroyedContext.empty());
        QCOMPARE(movedOver.size(), std::size_t(1));
    }

    void handlerMayCancelItself()
    {
        AuthStateStream stream;
        QObject context;
        int calls = 0;
        AuthStateSubscription subscription;
        subscription = stream.subscribe(&context, [&](const AuthStateEvent&) {
            ++calls;
            subscription.cancel();
        });
        stream.publish(eventOf(AuthChangeEvent::signedIn, QStringLiteral("u")));
        stream.publish(eventOf(AuthChangeEvent::signedOut));
        QCOMPARE(calls, 1);
    }

    void subscriptionOutlivesTheStream()
    {
        AuthStateSubscription subscription;
        QObject context;
        {
            AuthStateStream stream;
            subscription = stream.subscribe(&context, [](const AuthStateEvent&) {});
        }
        QVERIFY(!subscription.isActive());
        subscription.cancel();
    }

    void errorsReachErrorHandlers()
    {
        AuthStateStream stream;
        QObject context;
        int errors = 0;
        const AuthStateSubscription subscription = stream.subscribe(
            &context, [](const AuthStateEvent&) {},
            [&](std::exception_ptr error) {
                ++errors;
                QVERIFY(error);
            });
        const AuthStateSubscription withoutHandler = stream.subscribe(&context, [](const AuthStateEvent&) {});
        stream.publishError(std::make_exception_ptr(std::runtime_error("stream broke")));
        QCOMPARE(errors, 1);
    }
};

QTEST_GUILESS_MAIN(TestAuthStateStream)
#include "test_auth_state_stream.moc"
