#include "platform/supabase/auth_error.h"
#include "platform/supabase/backend_error.h"
#include "platform/supabase/connection_error.h"
#include "platform/supabase/list_parts.h"
#include "platform/supabase/session_store.h"
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "production/supabase/repositories/guarded_call.h"
#include "support/await_task.h"
#include "support/fault_proxy.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"
#include "support/sample_failure.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTcpServer>

#include <QTest>
#include <functional>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

namespace {

template <typename T>
QString failureOf(QCoro::Task<T>&& task)
{
    try {
        awaitTask(guarded<SampleFailure>(&sampleFailureMessage, std::move(task)));
    } catch (const SampleFailure& failure) {
        return failure.message();
    }
    return QStringLiteral("no failure");
}

QString workspaceOf(SupabaseClient& client, const QString& name)
{
    Json parameters = Json::object();
    parameters["workspace_name"] = name.toStdString();
    const Json row = awaitTask(client.rpc(QStringLiteral("bootstrap_workspace"), std::move(parameters)));
    return *jsonStringMember(row, "id");
}

QStringList idsOf(const Json& rows)
{
    QStringList ids;
    for (const Json& row : rows)
        ids << *jsonStringMember(row, "id");
    return ids;
}

// The auth events a client tells from the moment this is made, the current state first (told to
// every new listener).
class AuthEventLog {
public:
    explicit AuthEventLog(SupabaseAuth& auth)
        : m_subscription(auth.stateChanges().subscribe(
              &m_context, [this](const AuthStateEvent& event) { m_events.push_back(event.event); }))
    {
    }

    bool isEmpty() const { return m_events.empty(); }
    void clear() { m_events.clear(); }
    int count(AuthChangeEvent kind) const
    {
        return static_cast<int>(std::count(m_events.begin(), m_events.end(), kind));
    }

private:
    QObject m_context;
    std::vector<AuthChangeEvent> m_events;
    AuthStateSubscription m_subscription;
};

QCoro::Task<Json> workspaceRows(SupabaseClient& client)
{
    PostgrestQuery query = client.from(QStringLiteral("workspaces"));
    query.select(QStringLiteral("id"));
    co_return co_await query.execute();
}

// Settings for a client through `proxy` whose refresh is tried again after short pauses, so that a
// test sees it get through soon after the line is back.
SupabaseClientOptions throughProxy(const FaultProxy& proxy, RefreshRetryPauses pauses = {std::chrono::milliseconds(200),
                                                                                         std::chrono::seconds(1)})
{
    SupabaseClientOptions options = LiveClient::options(proxy.url());
    options.refreshRetryPauses = pauses;
    return options;
}

// Ends every session of the user signed in on `client` on the service, as signing out everywhere
// from another device does.
void signOutEverywhere(const QString& email)
{
    const auto other = LiveSignIn::clientOf(email);
    HttpRequest logout;
    logout.method = "POST";
    logout.url = QUrl(LiveClient::options().url.toString() + QStringLiteral("/auth/v1/logout?scope=global"));
    logout.setHeader("apikey", LiveClient::options().publishableKey.toUtf8());
    logout.setHeader("Authorization", "Bearer " + other->auth().currentSession()->accessToken.toUtf8());
    HttpTransport transport(std::chrono::seconds(20));
    QCOMPARE(awaitTask(transport.send(logout)).status, 204);
}

} // namespace

class TestSupabaseClientLive : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<SupabaseClient> m_owner;
    QString m_workspaceId;
    QStringList m_propertyIds; // newest first

private Q_SLOTS:
    void initTestCase()
    {
        m_owner = LiveSignIn::newUserClient(QStringLiteral("client.owner"));
        m_workspaceId = workspaceOf(*m_owner, QStringLiteral("Paging Estates"));
        Json rows = Json::array();
        for (int i = 0; i < 2500; ++i) {
            rows.push_back({{"workspace_id", m_workspaceId.toStdString()},
                            {"name", QStringLiteral("Property %1").arg(i, 4, 10, QLatin1Char('0')).toStdString()}});
        }
        PostgrestQuery insert = m_owner->from(QStringLiteral("properties"));
        insert.insert(std::move(rows));
        QCOMPARE(awaitTask(insert.execute()).size(), std::size_t(0)); // no representation asked for
    }

    void listReadReturnsEveryRowThroughTheRowCap()
    {
        PostgrestQuery query = m_owner->from(QStringLiteral("properties"));
        query.select(QStringLiteral("id, name, created_at"))
            .eq(QStringLiteral("workspace_id"), m_workspaceId)
            .isNull(QStringLiteral("archived_at"))
            .order(QStringLiteral("created_at"));
        const Json rows = awaitTask(query.execute());
        QCOMPARE(rows.size(), std::size_t(2500));
        m_propertyIds = idsOf(rows);
        QCOMPARE(QSet<QString>(m_propertyIds.begin(), m_propertyIds.end()).size(), 2500);
        for (std::size_t i = 1; i < rows.size(); ++i)
            QVERIFY(rows[i - 1]["created_at"].get<std::string>() >= rows[i]["created_at"].get<std::string>());

        // An unordered list is complete too, and a limit of the request's own is kept.
        PostgrestQuery unordered = m_owner->from(QStringLiteral("properties"));
        unordered.select(QStringLiteral("id")).eq(QStringLiteral("workspace_id"), m_workspaceId);
        QCOMPARE(awaitTask(unordered.execute()).size(), std::size_t(2500));
        PostgrestQuery limited = m_owner->from(QStringLiteral("properties"));
        limited.select(QStringLiteral("id")).eq(QStringLiteral("workspace_id"), m_workspaceId).limit(3);
        QCOMPARE(awaitTask(limited.execute()).size(), std::size_t(3));
    }

    void inFilterWithTwoThousandIds()
    {
        QVERIFY(m_propertyIds.size() == 2500);
        const QStringList wanted = m_propertyIds.mid(100, 2000);
        PostgrestQuery query = m_owner->from(QStringLiteral("properties"));
        query.select(QStringLiteral("id, name")).in(QStringLiteral("id"), wanted);
        const QStringList found = idsOf(awaitTask(query.execute()));
        QCOMPARE(found.size(), 2000);
        QCOMPARE(QSet<QString>(found.begin(), found.end()), QSet<QString>(wanted.begin(), wanted.end()));

        // Sorted across the parts as one read would be.
        PostgrestQuery ordered = m_owner->from(QStringLiteral("properties"));
        ordered.select(QStringLiteral("id, name")).in(QStringLiteral("id"), wanted).order(QStringLiteral("name"));
        const Json rows = awaitTask(ordered.execute());
        QCOMPARE(rows.size(), std::size_t(2000));
        for (std::size_t i = 1; i < rows.size(); ++i)
            QVERIFY(rows[i - 1]["name"].get<std::string>() > rows[i]["name"].get<std::string>());

        // All columns of a list too long for a few reads: read without the list, the rest dropped,
        // still sorted as one read would be.
        PostgrestQuery whole = m_owner->from(QStringLiteral("properties"));
        whole.select().in(QStringLiteral("id"), wanted).order(QStringLiteral("name"));
        const Json all = awaitTask(whole.execute());
        const QStringList wholeIds = idsOf(all);
        QCOMPARE(QSet<QString>(wholeIds.begin(), wholeIds.end()), QSet<QString>(wanted.begin(), wanted.end()));
        QCOMPARE(wholeIds.size(), 2000);
        for (std::size_t i = 1; i < all.size(); ++i)
            QVERIFY(all[i - 1]["name"].get<std::string>() > all[i]["name"].get<std::string>());
    }

    // Row by row, a read gives what execute() gives, in the same order, also when it takes several
    // answers: their rows follow each other without the read starting over.
    void rowByRowReadGivesWhatExecuteGives_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("startsOver");
        QTest::newRow("one answer") << 0 << false;
        QTest::newRow("a limit of its own") << 1 << false;
        QTest::newRow("more rows than one answer holds") << 2 << false;
        QTest::newRow("split on its in filter") << 3 << false;
        QTest::newRow("read without its in filter, the rest dropped") << 4 << false;
        QTest::newRow("read without its in filter in one answer") << 6 << false;
        QTest::newRow("no rows") << 5 << false;
    }
    void rowByRowReadGivesWhatExecuteGives()
    {
        QFETCH(int, kind);
        QFETCH(bool, startsOver);
        QVERIFY(m_propertyIds.size() == 2500);
        PostgrestQuery query = m_owner->from(QStringLiteral("properties"));
        switch (kind) {
        case 0:
            query.select(QStringLiteral("id, name")).in(QStringLiteral("id"), m_propertyIds.mid(0, 100));
            break;
        case 1:
            // Ordered, so both reads name the same seven rows whatever plan the database picks.
            query.select(QStringLiteral("id"))
                .eq(QStringLiteral("workspace_id"), m_workspaceId)
                .order(QStringLiteral("name"))
                .limit(7);
            break;
        case 2:
            query.select().eq(QStringLiteral("workspace_id"), m_workspaceId).order(QStringLiteral("created_at"));
            break;
        case 3:
            query.select(QStringLiteral("id, name")).in(QStringLiteral("id"), m_propertyIds.mid(0, 300));
            break;
        case 4: // every column, and more rows than one answer holds
            query.select().in(QStringLiteral("id"), m_propertyIds.mid(100, 2000)).order(QStringLiteral("name"));
            break;
        case 6: { // as 4, but the other filter leaves one answer's worth: kept row by row
            QStringList names;
            for (int i = 0; i < 3000; i += 60)
                names.append(QStringLiteral("Property %1").arg(i, 4, 10, QLatin1Char('0')));
            query.select().in(QStringLiteral("id"), m_propertyIds.mid(100, 2000)).in(QStringLiteral("name"), names);
            break;
        }
        default:
            query.select().eq(QStringLiteral("workspace_id"), QStringLiteral("00000000-0000-4000-8000-000000000000"));
            break;
        }
        ListParts<Json> parts;
        int restarts = 0;
        const PostgrestQuery::RowSink take = [&parts](std::size_t part, const Json& row) { parts.add(part, row); };
        const std::function<void()> restart = [&parts, &restarts] {
            parts.clear();
            ++restarts;
        };
        awaitTask(query.forEachRow(take, restart));
        Json rows = Json::array();
        for (Json& row : std::move(parts).joined())
            rows.push_back(std::move(row));
        const Json expected = awaitTask(query.execute());
        QCOMPARE(rows.size(), expected.size());
        QVERIFY(rows == expected);
        QCOMPARE(restarts > 0, startsOver);
        if (kind == 6) // 42 of the names exist, and only some of those lie among the 2,000 ids
            QVERIFY(rows.size() > 0 && rows.size() < 42);
    }

    void singleRowReadsAndWrites()
    {
        PostgrestQuery absent = m_owner->from(QStringLiteral("properties"));
        absent.select().eq(QStringLiteral("id"), QStringLiteral("00000000-0000-4000-8000-000000000000"));
        QVERIFY(!awaitTask(absent.maybeSingle()).has_value());
        try {
            awaitTask(absent.single());
            QFAIL("a missing row read as exactly one");
        } catch (const BackendError& error) {
            QCOMPARE(error.code(), QStringLiteral("PGRST116"));
        }

        Json row = Json::object();
        row["workspace_id"] = m_workspaceId.toStdString();
        row["name"] = "Lake View";
        row["location"] = "Pune";
        PostgrestQuery insert = m_owner->from(QStringLiteral("properties"));
        insert.insert(row).select();
        const Json stored = awaitTask(insert.single());
        QCOMPARE(*jsonStringMember(stored, "name"), QStringLiteral("Lake View"));
        const QString id = *jsonStringMember(stored, "id");

        Json change = Json::object();
        change["name"] = "Lake View & Annexe";
        PostgrestQuery update = m_owner->from(QStringLiteral("properties"));
        update.update(change).eq(QStringLiteral("id"), id).select(QStringLiteral("id, name"));
        QCOMPARE(*jsonStringMember(awaitTask(update.single()), "name"), QStringLiteral("Lake View & Annexe"));

        Json archive = Json::object();
        archive["archived_at"] = "2025-03-05T10:20:30.123Z";
        PostgrestQuery archiving = m_owner->from(QStringLiteral("properties"));
        archiving.update(archive).eq(QStringLiteral("id"), id);
        QCOMPARE(awaitTask(archiving.execute()).size(), std::size_t(0));
        PostgrestQuery read = m_owner->from(QStringLiteral("properties"));
        read.select(QStringLiteral("archived_at")).eq(QStringLiteral("id"), id);
        QVERIFY(!awaitTask(read.maybeSingle())->at("archived_at").is_null());
    }

    void permissionErrorGivesThePermissionSentence()
    {
        auto stranger = LiveSignIn::newUserClient(QStringLiteral("client.stranger"));
        Json row = Json::object();
        row["workspace_id"] = m_workspaceId.toStdString();
        row["name"] = "Not yours";
        PostgrestQuery insert = stranger->from(QStringLiteral("properties"));
        insert.insert(row).select();
        QCOMPARE(failureOf(insert.single()), QString::fromLatin1(RepositoryFailure::kPermissionMessage));
    }

    void socketErrorGivesTheNoConnectionSentence()
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        const QString url = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
        SupabaseClient client(LiveClient::options(url));
        awaitTask(client.start());
        PostgrestQuery query = client.from(QStringLiteral("properties"));
        query.select().eq(QStringLiteral("workspace_id"), m_workspaceId);
        QCOMPARE(failureOf(query.execute()), QString::fromLatin1(RepositoryFailure::kNoConnectionMessage));
        QVERIFY_THROWS_EXCEPTION(ConnectionError, awaitTask(client.rpc(QStringLiteral("f"), Json::object())));
    }

    // What a write through a bad line comes to. An answer lost after the back end did the work is
    // an unknown outcome, also when the network layer's own resend then meets a refused line (the
    // line stays down a moment), and so is a gateway's 5xx answer in the back end's place; a write
    // that never left (nothing listens) is a plain loss of connection, and a read through the same
    // faults stays one.
    void aWriteThroughABadLine_data()
    {
        QTest::addColumn<int>("fault"); // FaultProxy::AnswerFault, or -1: nothing listens
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("unknown");
        QTest::addColumn<QString>("sentence");
        using F = FaultProxy::AnswerFault;
        const QString lost = QString::fromUtf8(RepositoryFailure::kAnswerLostMessage);
        const QString noLine = QString::fromLatin1(RepositoryFailure::kNoConnectionMessage);
        const QString mapped = sampleFailureMessage(BackendError(QStringLiteral("504"), QString()));
        QTest::newRow("write, answer dropped, resend refused") << int(F::dropThenLineDown) << true << true << lost;
        QTest::newRow("write, answer cut") << int(F::cut) << true << true << lost;
        QTest::newRow("write, 502") << int(F::badGateway) << true << true << lost;
        QTest::newRow("write, 503") << int(F::serviceUnavailable) << true << true << lost;
        QTest::newRow("write, 504") << int(F::gatewayTimeout) << true << true << lost;
        QTest::newRow("write, nothing listens") << -1 << true << false << noLine;
        QTest::newRow("read, answer dropped, resend refused") << int(F::dropThenLineDown) << false << false << noLine;
        QTest::newRow("read, 504") << int(F::gatewayTimeout) << false << false << mapped;
    }
    void aWriteThroughABadLine()
    {
        QFETCH(int, fault);
        QFETCH(bool, write);
        QFETCH(bool, unknown);
        QFETCH(QString, sentence);
        FaultProxy proxy(QUrl(LiveClient::options().url));
        auto client = LiveSignIn::newUserClient(QStringLiteral("client.bad-line"), nullptr, proxy.url());
        const QString workspaceId = workspaceOf(*client, QStringLiteral("Bad Line Estates"));
        proxy.setLineDownAfterDrop(std::chrono::seconds(2));
        if (fault < 0)
            proxy.lineDownFor(std::chrono::seconds(30));
        else
            proxy.faultAnswers(write ? "POST /rest/v1/properties" : "GET /rest/v1/properties", 1,
                               FaultProxy::AnswerFault(fault));

        PostgrestQuery query = client->from(QStringLiteral("properties"));
        if (write)
            query.insert({{"workspace_id", workspaceId.toStdString()}, {"name", "Through a bad line"}}).select();
        else
            query.select().eq(QStringLiteral("workspace_id"), workspaceId);
        std::optional<SampleFailure> failure;
        try {
            if (write)
                awaitTask(guardedWrite<SampleFailure>(&sampleFailureMessage, query.single()));
            else
                awaitTask(guarded<SampleFailure>(&sampleFailureMessage, query.execute()));
        } catch (const SampleFailure& caught) {
            failure = caught;
        }
        QVERIFY(failure.has_value());
        QCOMPARE(failure->outcomeUnknown(), unknown);
        QCOMPARE(failure->message(), sentence);
        QCOMPARE(proxy.faultedAnswers(), fault < 0 ? 0 : 1);
    }

    // The access token is refreshed in the last minute of its life, before a request goes out with
    // it; reads started together share one refresh, for the service's refresh token works once. The
    // client is told the time of that minute rather than made to wait for it.
    void tokenRefreshedBeforeItExpires()
    {
        const QString email = LiveSignIn::newUser(QStringLiteral("client.refresh"));
        qint64 now = QDateTime::currentSecsSinceEpoch();
        SupabaseClientOptions options = LiveClient::options();
        options.secondsSinceEpoch = [&now] { return now; };
        SupabaseClient client(options);
        awaitTask(client.start());
        awaitTask(client.auth().signInWithPassword(email, QString::fromLatin1(LiveSignIn::kPassword)));
        AuthEventLog events(client.auth());
        QTRY_VERIFY(!events.isEmpty()); // the current state, told to every new listener
        events.clear();

        // Each refresh hands out a new refresh token (an access token made within the same second
        // may read as the last one).
        QStringList tokens{client.auth().currentSession()->refreshToken};
        for (int round = 1; round <= 2; ++round) {
            // Long before the expiry nothing is refreshed.
            now = client.auth().currentSession()->expiresAt - 3000;
            awaitTask(workspaceRows(client));
            QCOMPARE(events.count(AuthChangeEvent::tokenRefreshed), round - 1);

            now = client.auth().currentSession()->expiresAt - 30;
            std::vector<QCoro::Task<Json>> reads;
            for (int i = 0; i < 4; ++i)
                reads.push_back(workspaceRows(client));
            for (auto& read : reads)
                awaitTask(std::move(read));
            QCOMPARE(events.count(AuthChangeEvent::tokenRefreshed), round);
            QVERIFY(!tokens.contains(client.auth().currentSession()->refreshToken));
            tokens << client.auth().currentSession()->refreshToken;
        }
        QCOMPARE(events.count(AuthChangeEvent::signedOut), 0);
    }

    void expiredTokenIsRefreshedAndTheRequestSentAgain()
    {
        // A stored session whose access token the back end has let expire while the client
        // believes it good for an hour.
        auto creator =
            LiveSignIn::newUserClient(QStringLiteral("client.expired"), nullptr, LiveClient::shortTokenUrl());
        AuthSession session = *creator->auth().currentSession();
        creator.reset();
        QTest::qWait(2500);
        session.expiresIn = 3600;
        session.expiresAt = QDateTime::currentSecsSinceEpoch() + 3600;

        SupabaseClientOptions options = LiveClient::options(LiveClient::shortTokenUrl());
        SessionStore store(options.sessionStorageKey, options.preferencesFile, options.credentialStoreTimeout);
        awaitTask(store.save(jsonBytes(session.toJson())));

        SupabaseClient client(options);
        awaitTask(client.start());
        QCOMPARE(client.auth().currentSession()->accessToken, session.accessToken);
        awaitTask(workspaceRows(client));
        QVERIFY(client.auth().currentSession()->accessToken != session.accessToken);
        QVERIFY(client.auth().currentSession()->refreshToken != session.refreshToken);
    }

    void restoreRefreshesAnExpiredSessionOrDropsARefusedOne()
    {
        auto creator = LiveSignIn::newUserClient(QStringLiteral("client.restore"));
        const AuthSession before = *creator->auth().currentSession();
        awaitTask(creator->auth().refreshSession()); // `before` holds a refresh token now used up
        const AuthSession current = *creator->auth().currentSession();
        creator.reset();

        auto storeAsExpired = [](const SupabaseClientOptions& options, AuthSession session) {
            session.expiresAt = QDateTime::currentSecsSinceEpoch() - 10;
            SessionStore store(options.sessionStorageKey, options.preferencesFile, options.credentialStoreTimeout);
            awaitTask(store.save(jsonBytes(session.toJson())));
        };

        const SupabaseClientOptions refreshable = LiveClient::options();
        storeAsExpired(refreshable, current);
        SupabaseClient restored(refreshable);
        awaitTask(restored.start());
        QVERIFY(restored.auth().currentSession().has_value());
        QVERIFY(restored.auth().currentSession()->refreshToken != current.refreshToken);
        QCOMPARE(restored.auth().stateChanges().current()->event, AuthChangeEvent::initialSession);
        awaitTask(workspaceRows(restored));

        const SupabaseClientOptions refused = LiveClient::options();
        storeAsExpired(refused, before);
        SupabaseClient dropped(refused);
        awaitTask(dropped.start());
        QVERIFY(!dropped.auth().currentSession().has_value());
        QVERIFY(!dropped.auth().stateChanges().current()->session.has_value());
        SessionStore store(refused.sessionStorageKey, refused.preferencesFile, refused.credentialStoreTimeout);
        QVERIFY(!awaitTask(store.load()).has_value());
    }

    // A refresh whose answer is lost leaves the session as it was: dropped before its first byte,
    // the network layer sends it again; cut off, the client tries it again at once. The service
    // answers the refresh token used again so soon with the session it issued, so nobody is
    // signed out, and the session refreshes on as before.
    void aRefreshWithItsAnswerLostKeepsTheSession_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::newRow("answer dropped") << false;
        QTest::newRow("answer cut off") << true;
    }
    void aRefreshWithItsAnswerLostKeepsTheSession()
    {
        QFETCH(bool, cut);
        FaultProxy proxy(QUrl(LiveClient::options().url));
        const QString email = LiveSignIn::newUser(QStringLiteral("client.lost-refresh"));
        SupabaseClient client(LiveClient::options(proxy.url()));
        awaitTask(client.start());
        awaitTask(client.auth().signInWithPassword(email, QString::fromLatin1(LiveSignIn::kPassword)));
        AuthEventLog events(client.auth());
        const QString before = client.auth().currentSession()->refreshToken;

        proxy.faultAnswers("POST /auth/v1/token?grant_type=refresh_token", 1,
                           cut ? FaultProxy::AnswerFault::cut : FaultProxy::AnswerFault::drop);
        awaitTask(client.auth().refreshSession());
        QCOMPARE(proxy.faultedAnswers(), 1);
        QVERIFY(client.auth().currentSession().has_value());
        QVERIFY(client.auth().currentSession()->refreshToken != before);
        awaitTask(workspaceRows(client));
        awaitTask(client.auth().refreshSession());
        QVERIFY(client.auth().currentSession().has_value());
        QCOMPARE(events.count(AuthChangeEvent::signedOut), 0);
    }

    // A session the service has really ended (signed out everywhere) still ends here at its refresh.
    void aRevokedSessionStillSignsOut()
    {
        QString email;
        auto client = LiveSignIn::newUserClient(QStringLiteral("client.revoked"), &email);
        signOutEverywhere(email);

        QVERIFY_THROWS_EXCEPTION(AuthError, awaitTask(client->auth().refreshSession()));
        QVERIFY(!client->auth().currentSession().has_value());
        QCOMPARE(client->auth().stateChanges().current()->event, AuthChangeEvent::signedOut);
    }

    // A refresh whose answer is lost, the line then down for longer than the service's reuse
    // interval (10 s): the session is kept. Reads meanwhile fail as reads without a line do, at once
    // rather than waiting for the line; the client goes on trying the refresh by itself and gets
    // through once the line is back, and nobody is signed out.
    void aLostRefreshKeepsTheSessionWhileTheLineStaysDown()
    {
        FaultProxy proxy(QUrl(LiveClient::options().url));
        const QString email = LiveSignIn::newUser(QStringLiteral("client.line-down"));
        qint64 now = QDateTime::currentSecsSinceEpoch();
        SupabaseClientOptions options = throughProxy(proxy);
        options.secondsSinceEpoch = [&now] { return now; };
        SupabaseClient client(options);
        awaitTask(client.start());
        awaitTask(client.auth().signInWithPassword(email, QString::fromLatin1(LiveSignIn::kPassword)));
        AuthEventLog events(client.auth());
        QTRY_VERIFY(!events.isEmpty());
        events.clear();
        const QString before = client.auth().currentSession()->refreshToken;

        // The read in the token's last minute refreshes it first; the back end does the exchange,
        // the answer is lost and the network layer's resend meets a line that stays down.
        proxy.setLineDownAfterDrop(std::chrono::seconds(15));
        proxy.faultAnswers("POST /auth/v1/token?grant_type=refresh_token", 1,
                           FaultProxy::AnswerFault::dropThenLineDown);
        now = client.auth().currentSession()->expiresAt - 30;
        const QString noLine = QString::fromLatin1(RepositoryFailure::kNoConnectionMessage);
        QCOMPARE(failureOf(workspaceRows(client)), noLine);
        QElapsedTimer down;
        down.start();
        QCOMPARE(proxy.faultedAnswers(), 1);
        QVERIFY(proxy.isLineDown());
        QVERIFY(client.auth().isRefreshing());

        QElapsedTimer took;
        took.start();
        QCOMPARE(failureOf(workspaceRows(client)), noLine);
        QVERIFY2(took.elapsed() < 5000, qPrintable(QStringLiteral("%1 ms").arg(took.elapsed())));
        QVERIFY(proxy.isLineDown());

        QTRY_COMPARE_WITH_TIMEOUT(events.count(AuthChangeEvent::tokenRefreshed), 1, 30000);
        QVERIFY(down.elapsed() >= 14000);
        QCOMPARE(events.count(AuthChangeEvent::signedOut), 0);
        QVERIFY(client.auth().currentSession().has_value());
        QVERIFY(client.auth().currentSession()->refreshToken != before);
        QVERIFY(!client.auth().isRefreshing());
        awaitTask(workspaceRows(client));
        awaitTask(client.auth().refreshSession());
        QCOMPARE(events.count(AuthChangeEvent::signedOut), 0);
    }

    // A session ended for real on the service while its refresh could not get through: the first
    // try the line lets through is refused, and the session ends here too, with nothing kept.
    void aSessionRevokedWhileTheLineIsDownSignsOutOnceItIsBack()
    {
        FaultProxy proxy(QUrl(LiveClient::options().url));
        const QString email = LiveSignIn::newUser(QStringLiteral("client.revoked-offline"));
        const SupabaseClientOptions options = throughProxy(proxy);
        SupabaseClient client(options);
        awaitTask(client.start());
        awaitTask(client.auth().signInWithPassword(email, QString::fromLatin1(LiveSignIn::kPassword)));
        AuthEventLog events(client.auth());

        proxy.lineDownFor(std::chrono::seconds(3));
        QVERIFY_THROWS_EXCEPTION(ConnectionError, awaitTask(client.auth().refreshSession()));
        QVERIFY(client.auth().currentSession().has_value());
        signOutEverywhere(email);

        QTRY_COMPARE_WITH_TIMEOUT(events.count(AuthChangeEvent::signedOut), 1, 20000);
        QVERIFY(!client.auth().currentSession().has_value());
        QVERIFY(!client.auth().isRefreshing());
        SessionStore store(options.sessionStorageKey, options.preferencesFile, options.credentialStoreTimeout);
        QVERIFY(!awaitTask(store.load()).has_value());
    }

    // The end of the program (its requests aborted, the client destroyed) ends a refresh that waits
    // for its next try, at once, also with a read waiting on that try; a refresh asked for after
    // an abort starts afresh.
    void closingEndsARefreshWaitingForItsNextTry()
    {
        FaultProxy proxy(QUrl(LiveClient::options().url));
        const QString email = LiveSignIn::newUser(QStringLiteral("client.closing-refresh"));
        auto client =
            std::make_unique<SupabaseClient>(throughProxy(proxy, {std::chrono::minutes(5), std::chrono::minutes(5)}));
        awaitTask(client->start());
        awaitTask(client->auth().signInWithPassword(email, QString::fromLatin1(LiveSignIn::kPassword)));

        proxy.lineDownFor(std::chrono::seconds(2));
        QVERIFY_THROWS_EXCEPTION(ConnectionError, awaitTask(client->auth().refreshSession()));
        QVERIFY(client->auth().isRefreshing());
        client->abortRequests();
        QTRY_VERIFY(!client->auth().isRefreshing());
        QTRY_VERIFY(!proxy.isLineDown());
        awaitTask(client->auth().refreshSession());

        proxy.lineDownFor(std::chrono::seconds(30));
        QVERIFY_THROWS_EXCEPTION(ConnectionError, awaitTask(client->auth().refreshSession()));
        QVERIFY(client->auth().isRefreshing());
        QCoro::Task<Json> waiting = workspaceRows(*client); // wakes the refresh; its try is on the line
        QElapsedTimer took;
        took.start();
        client.reset();
        QVERIFY(took.elapsed() < 2000);
        QVERIFY(waiting.isReady());
    }

    // Without the back end, signing out still ends the session on this machine: nothing of it is
    // kept for the next start.
    void signOutWithoutTheBackEndEndsTheSessionHere()
    {
        const QString email = LiveSignIn::newUser(QStringLiteral("client.offline-sign-out"));
        const SupabaseClientOptions options = LiveClient::options(QString(), QStringLiteral("offline-sign-out"));
        auto proxy = std::make_unique<FaultProxy>(QUrl(options.url));
        SupabaseClientOptions throughProxy = options;
        throughProxy.url = QUrl(proxy->url());
        SupabaseClient client(throughProxy);
        awaitTask(client.start());
        awaitTask(client.auth().signInWithPassword(email, QString::fromLatin1(LiveSignIn::kPassword)));
        proxy.reset(); // the back end can no longer be reached

        awaitTask(client.auth().signOut());
        QVERIFY(!client.auth().currentSession().has_value());
        QCOMPARE(client.auth().stateChanges().current()->event, AuthChangeEvent::signedOut);
        SessionStore store(throughProxy.sessionStorageKey, throughProxy.preferencesFile,
                           throughProxy.credentialStoreTimeout);
        QVERIFY(!awaitTask(store.load()).has_value());
    }
};

QTEST_GUILESS_MAIN(TestSupabaseClientLive)
#include "live_test_supabase_client.moc"
