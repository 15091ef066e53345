// The authentication service over HTTP: sign-up in both modes, confirmation links, sign-in
// errors, recovery codes, rate limit, refresh-token rotation, password change and sign-out.
#include "service_fixture.h"

#include "crypto.h"

#include <QTest>

#include <chrono>
#include <thread>

using namespace servicetest;
using nlohmann::json;

namespace {

std::string credentials(const std::string& email, const std::string& password)
{
    return json{{"email", email}, {"password", password}}.dump();
}

nlohmann::ordered_json latestMail(ServiceClient& client, const std::string& to)
{
    const auto reply = client.get("/local/v1/mail?to=" + urlEncode(to), mailboxAuthorization());
    if (reply.status != 200 || !reply.json().is_array() || reply.json().empty())
        return nullptr;
    return reply.json()[0];
}

json claimsOf(const std::string& token)
{
    const auto first = token.find('.');
    const auto second = token.find('.', first + 1);
    std::string payload;
    ulmora::backend::crypto::base64UrlDecode(token.substr(first + 1, second - first - 1), payload);
    return json::parse(payload);
}

void waitOutRateLimit()
{
    const int seconds = std::stoi(setting("EMAIL_RATE_LIMIT_SECONDS"));
    std::this_thread::sleep_for(std::chrono::milliseconds(seconds * 1000 + 200));
}

// A confirmed account made through the confirmation link.
std::string confirmedAccount(ServiceClient& client, const std::string& password)
{
    const std::string email = uniqueEmail();
    if (client.post("/auth/v1/signup", credentials(email, password)).status != 200)
        throw std::runtime_error("sign-up failed");
    const std::string link = latestMail(client, email)["link"].get<std::string>();
    httplib::Client browser(client.baseUrl());
    browser.Get(link.substr(client.baseUrl().size()).c_str());
    return email;
}

} // namespace

class LiveTestAuthService : public QObject {
    Q_OBJECT

private slots:
    void signUpRequiresConfirmationByLink()
    {
        ServiceClient client;
        const std::string email = uniqueEmail();
        const std::string target = client.baseUrl() + "/local/v1/confirmed?from=test";
        const auto signUp =
            client.post("/auth/v1/signup?redirect_to=" + urlEncode(target), credentials(email, "secret1"));
        QCOMPARE(signUp.status, 200);
        const auto user = signUp.json();
        QVERIFY(!user.contains("access_token"));
        QCOMPARE(user["email"].get<std::string>(), email);
        QCOMPARE(user["identities"].size(), std::size_t(1));

        const auto early = client.post("/auth/v1/token?grant_type=password", credentials(email, "secret1"));
        QCOMPARE(early.status, 400);
        QCOMPARE(early.json()["code"].get<std::string>(), std::string("email_not_confirmed"));

        const auto mail = latestMail(client, email);
        QVERIFY(mail.is_object());
        const std::string link = mail["link"].get<std::string>();
        QVERIFY(link.rfind(client.baseUrl() + "/auth/v1/verify?", 0) == 0);

        // The link is followed by a browser, without the key.
        httplib::Client browser(client.baseUrl());
        const auto followed = browser.Get(link.substr(client.baseUrl().size()).c_str());
        QVERIFY(followed);
        QCOMPARE(followed->status, 303);
        QCOMPARE(followed->get_header_value("Location"), target);

        const auto signIn = client.post("/auth/v1/token?grant_type=password", credentials(email, "secret1"));
        QCOMPARE(signIn.status, 200);
        const auto session = signIn.json();
        QCOMPARE(session["token_type"].get<std::string>(), std::string("bearer"));
        QCOMPARE(session["expires_in"].get<int>(), 3600);
        const auto claims = claimsOf(session["access_token"].get<std::string>());
        QVERIFY(claims["sub"] == json(user["id"].get<std::string>()));
        QCOMPARE(claims["email"].get<std::string>(), email);
        QCOMPARE(claims["role"].get<std::string>(), std::string("authenticated"));
        QCOMPARE(claims["aud"].get<std::string>(), std::string("authenticated"));
        QCOMPARE(claims["exp"].get<long long>() - claims["iat"].get<long long>(), 3600LL);
        QVERIFY(claims["session_id"].is_string());
        QVERIFY(!session["refresh_token"].get<std::string>().empty());

        // A link works once.
        const auto again = browser.Get(link.substr(client.baseUrl().size()).c_str());
        QCOMPARE(again->status, 303);
        QVERIFY(again->get_header_value("Location").find("error_code=otp_expired") != std::string::npos);
    }

    void confirmationLinkNeverLeadsToAnUnlistedSite()
    {
        ServiceClient client;
        const std::string email = uniqueEmail();
        QCOMPARE(client
                     .post("/auth/v1/signup?redirect_to=" + urlEncode("https://evil.example/x"),
                           credentials(email, "secret1"))
                     .status,
                 200);
        const std::string link = latestMail(client, email)["link"].get<std::string>();
        httplib::Client browser(client.baseUrl());
        const auto followed = browser.Get(link.substr(client.baseUrl().size()).c_str());
        QCOMPARE(followed->get_header_value("Location"), client.baseUrl() + "/local/v1/confirmed");
    }

    void signUpOfARegisteredAddress()
    {
        ServiceClient client;
        const std::string email = confirmedAccount(client, "secret1");
        const auto again = client.post("/auth/v1/signup", credentials(email, "another1"));
        QCOMPARE(again.status, 200);
        QVERIFY(again.json()["identities"].is_array());
        QVERIFY(again.json()["identities"].empty());
        // ... and the account keeps its password.
        QCOMPARE(client.post("/auth/v1/token?grant_type=password", credentials(email, "secret1")).status, 200);

        ServiceClient autoConfirm("SUPABASE_URL_AUTO_CONFIRM");
        const auto refused = autoConfirm.post("/auth/v1/signup", credentials(email, "secret1"));
        QCOMPARE(refused.status, 422);
        QCOMPARE(refused.json()["code"].get<std::string>(), std::string("user_already_exists"));
    }

    void autoConfirmSignUpReturnsASession()
    {
        ServiceClient autoConfirm("SUPABASE_URL_AUTO_CONFIRM");
        const std::string email = uniqueEmail();
        const auto reply = autoConfirm.post("/auth/v1/signup", credentials(email, "secret1"));
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.json()["access_token"].is_string());
        QCOMPARE(reply.json()["user"]["email"].get<std::string>(), email);
        QVERIFY(latestMail(autoConfirm, email).is_null());
    }

    void weakPasswordIsRefused()
    {
        ServiceClient client;
        const auto reply = client.post("/auth/v1/signup", credentials(uniqueEmail(), "12345"));
        QCOMPARE(reply.status, 422);
        QCOMPARE(reply.json()["code"].get<std::string>(), std::string("weak_password"));
        QCOMPARE(reply.json()["error_code"].get<std::string>(), std::string("weak_password"));
        QVERIFY(reply.json()["msg"].is_string());
    }

    void signInErrors_data()
    {
        QTest::addColumn<bool>("knownAddress");
        QTest::newRow("wrong password") << true;
        QTest::newRow("unknown address") << false;
    }
    void signInErrors()
    {
        QFETCH(bool, knownAddress);
        ServiceClient client;
        const std::string email = knownAddress ? signUpAndSignIn().email : uniqueEmail();
        const auto reply = client.post("/auth/v1/token?grant_type=password", credentials(email, "not it 123"));
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json()["code"].get<std::string>(), std::string("invalid_credentials"));
        QCOMPARE(reply.json()["msg"].get<std::string>(), std::string("Invalid login credentials"));
    }

    void passwordRecoveryByCode()
    {
        ServiceClient client;
        const auto user = signUpAndSignIn();
        QCOMPARE(client.post("/auth/v1/recover", json{{"email", user.email}}.dump()).status, 200);
        const auto mail = latestMail(client, user.email);
        const std::string code = mail["code"].get<std::string>();
        QCOMPARE(code.size(), std::size_t(6));
        QVERIFY(mail["text"].get<std::string>().find(code) != std::string::npos);

        const std::string wrong = code == "000000" ? "000001" : "000000";
        const auto refused =
            client.post("/auth/v1/verify", json{{"type", "recovery"}, {"email", user.email}, {"token", wrong}}.dump());
        QCOMPARE(refused.status, 403);
        QCOMPARE(refused.json()["code"].get<std::string>(), std::string("otp_expired"));

        const auto verified =
            client.post("/auth/v1/verify", json{{"type", "recovery"}, {"email", user.email}, {"token", code}}.dump());
        QCOMPARE(verified.status, 200);
        const std::string recoveryToken = verified.json()["access_token"].get<std::string>();

        const auto reused =
            client.post("/auth/v1/verify", json{{"type", "recovery"}, {"email", user.email}, {"token", code}}.dump());
        QCOMPARE(reused.status, 403);
        QCOMPARE(reused.json()["code"].get<std::string>(), std::string("otp_expired"));

        ServiceClient signedIn;
        signedIn.setBearer(recoveryToken);
        const auto same = signedIn.put("/auth/v1/user", json{{"password", user.password}}.dump());
        QCOMPARE(same.status, 422);
        QCOMPARE(same.json()["code"].get<std::string>(), std::string("same_password"));
        QVERIFY(signedIn.put("/auth/v1/user", json{{"password", "12345"}}.dump()).json()["code"] == "weak_password");
        const auto changed = signedIn.put("/auth/v1/user", json{{"password", "brand new 2"}}.dump());
        QCOMPARE(changed.status, 200);
        QCOMPARE(changed.json()["id"].get<std::string>(), user.id);

        QCOMPARE(client.post("/auth/v1/token?grant_type=password", credentials(user.email, user.password)).status, 400);
        QCOMPARE(client.post("/auth/v1/token?grant_type=password", credentials(user.email, "brand new 2")).status, 200);
    }

    void expiredRecoveryCodeIsRefused()
    {
        ServiceClient client;
        Database db;
        const auto user = signUpAndSignIn();
        QCOMPARE(client.post("/auth/v1/recover", json{{"email", user.email}}.dump()).status, 200);
        const std::string code = latestMail(client, user.email)["code"].get<std::string>();
        db.exec("update auth.one_time_tokens set expires_at = now() - interval '1 second' where user_id = '" + user.id +
                "'");
        const auto reply =
            client.post("/auth/v1/verify", json{{"type", "recovery"}, {"email", user.email}, {"token", code}}.dump());
        QCOMPARE(reply.status, 403);
        QCOMPARE(reply.json()["code"].get<std::string>(), std::string("otp_expired"));
    }

    void fiveWrongGuessesUseTheCodeUp()
    {
        ServiceClient client;
        const auto user = signUpAndSignIn();
        QCOMPARE(client.post("/auth/v1/recover", json{{"email", user.email}}.dump()).status, 200);
        const std::string code = latestMail(client, user.email)["code"].get<std::string>();
        const std::string wrong = code == "123456" ? "654321" : "123456";
        for (int i = 0; i < 5; ++i)
            QCOMPARE(
                client
                    .post("/auth/v1/verify", json{{"type", "recovery"}, {"email", user.email}, {"token", wrong}}.dump())
                    .status,
                403);
        const auto reply =
            client.post("/auth/v1/verify", json{{"type", "recovery"}, {"email", user.email}, {"token", code}}.dump());
        QCOMPARE(reply.status, 403);
        QCOMPARE(reply.json()["code"].get<std::string>(), std::string("otp_expired"));
    }

    void recoveryAnswersAlikeForUnknownAddresses()
    {
        ServiceClient client;
        const std::string email = uniqueEmail();
        const auto reply = client.post("/auth/v1/recover", json{{"email", email}}.dump());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, std::string("{}"));
        QVERIFY(latestMail(client, email).is_null());
    }

    void secondEmailWithinTheWindowIsRateLimited()
    {
        ServiceClient client;
        const auto user = signUpAndSignIn();
        QCOMPARE(client.post("/auth/v1/recover", json{{"email", user.email}}.dump()).status, 200);
        const auto limited = client.post("/auth/v1/recover", json{{"email", user.email}}.dump());
        QCOMPARE(limited.status, 429);
        QCOMPARE(limited.json()["code"].get<std::string>(), std::string("over_email_send_rate_limit"));
        waitOutRateLimit();
        QCOMPARE(client.post("/auth/v1/recover", json{{"email", user.email}}.dump()).status, 200);
        QCOMPARE(client.get("/local/v1/mail?to=" + urlEncode(user.email), mailboxAuthorization()).json().size(),
                 std::size_t(2));
    }

    // Each refresh token is exchanged once. Used again while its successor is still the session's
    // current token (an answer lost and the request sent again, at once or after a long time
    // without a line), it is answered with that successor; once the successor was exchanged too,
    // refused.
    void refreshTokensRotate()
    {
        ServiceClient client;
        const auto user = signUpAndSignIn();
        const auto refresh = [&client](const std::string& token) {
            return client.post("/auth/v1/token?grant_type=refresh_token", json{{"refresh_token", token}}.dump());
        };
        const auto first = refresh(user.refreshToken);
        QCOMPARE(first.status, 200);
        const std::string next = first.json()["refresh_token"].get<std::string>();
        QVERIFY(next != user.refreshToken);
        QVERIFY(claimsOf(first.json()["access_token"].get<std::string>())["session_id"] ==
                claimsOf(user.accessToken)["session_id"]);

        const auto again = refresh(user.refreshToken);
        QCOMPARE(again.status, 200);
        QCOMPARE(again.json()["refresh_token"].get<std::string>(), next);
        QVERIFY(claimsOf(again.json()["access_token"].get<std::string>())["session_id"] ==
                claimsOf(user.accessToken)["session_id"]);

        QCOMPARE(refresh("made up").status, 400);
        const auto third = refresh(next);
        QCOMPARE(third.status, 200);
        const auto grandparent = refresh(user.refreshToken);
        QCOMPARE(grandparent.status, 400);
        QCOMPARE(grandparent.json()["code"].get<std::string>(), std::string("refresh_token_already_used"));

        // The parent of the current token, exchanged long ago: still answered with the current one.
        Database().exec("update auth.refresh_tokens set revoked_at = revoked_at - interval '1 hour' "
                        "where token_hash = '" +
                        ulmora::backend::crypto::sha256Hex(next) + "'");
        const auto late = refresh(next);
        QCOMPARE(late.status, 200);
        QCOMPARE(late.json()["refresh_token"].get<std::string>(), third.json()["refresh_token"].get<std::string>());
        QCOMPARE(refresh(third.json()["refresh_token"].get<std::string>()).status, 200);
        const auto stale = refresh(next);
        QCOMPARE(stale.status, 400);
        QCOMPARE(stale.json()["code"].get<std::string>(), std::string("refresh_token_already_used"));
    }

    void logoutEndsTheSession()
    {
        const auto user = signUpAndSignIn();
        ServiceClient signedIn;
        signedIn.setBearer(user.accessToken);
        QCOMPARE(signedIn.get("/auth/v1/user").json()["email"].get<std::string>(), user.email);
        QCOMPARE(signedIn.post("/auth/v1/logout", "").status, 204);
        const auto after = signedIn.get("/auth/v1/user");
        QCOMPARE(after.status, 403);
        QCOMPARE(after.json()["code"].get<std::string>(), std::string("session_not_found"));
        ServiceClient client;
        QCOMPARE(
            client.post("/auth/v1/token?grant_type=refresh_token", json{{"refresh_token", user.refreshToken}}.dump())
                .status,
            400);
    }

    void userNeedsAValidToken()
    {
        ServiceClient client;
        QCOMPARE(client.get("/auth/v1/user").status, 401);
        const auto user = signUpAndSignIn();
        std::string forged = user.accessToken;
        char& c = forged[forged.size() - 10];
        c = c == 'A' ? 'B' : 'A';
        client.setBearer(forged);
        QCOMPARE(client.get("/auth/v1/user").status, 403);
    }

    // A password "ab\0cdefgh" passed the length rule and then reached the database as "ab", so that
    // "ab" alone signed in. A NUL anywhere in a request of the service is refused.
    void passwordWithNulIsRefused()
    {
        ServiceClient autoConfirm("SUPABASE_URL_AUTO_CONFIRM");
        const std::string email = uniqueEmail();
        const auto signUp =
            autoConfirm.post("/auth/v1/signup", R"({"email": ")" + email + R"(", "password": "ab\u0000cdefgh"})");
        QCOMPARE(signUp.status, 400);
        QCOMPARE(signUp.json()["code"].get<std::string>(), std::string("validation_failed"));
        QCOMPARE(autoConfirm.post("/auth/v1/token?grant_type=password", credentials(email, "ab"))
                     .json()["code"]
                     .get<std::string>(),
                 std::string("invalid_credentials"));
    }

    void nulCharactersAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::newRow("sign-in password") << "/auth/v1/token?grant_type=password"
                                          << R"({"email": "%1", "password": "correct horse 1\u0000x"})";
        QTest::newRow("sign-in address") << "/auth/v1/token?grant_type=password"
                                         << R"({"email": "%1\u0000x", "password": "correct horse 1"})";
        QTest::newRow("recovery address") << "/auth/v1/recover"
                                          << R"({"email": "%1\u0000"})";
        QTest::newRow("recovery code") << "/auth/v1/verify"
                                       << R"({"type": "recovery", "email": "%1", "token": "1\u0000"})";
        QTest::newRow("query parameter") << "/auth/v1/token?grant_type=password%00x"
                                         << R"({"email": "%1", "password": "correct horse 1"})";
        QTest::newRow("member name") << "/auth/v1/recover"
                                     << R"({"email": "%1", "x\u0000": 1})";
    }
    void nulCharactersAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(QString, body);
        const auto user = signUpAndSignIn();
        ServiceClient client;
        const auto reply = client.post(path.toStdString(), body.arg(QString::fromStdString(user.email)).toStdString());
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json()["code"].get<std::string>(), std::string("validation_failed"));
        QCOMPARE(reply.header("X-Supabase-Api-Version"), std::string("2024-01-01"));
        QVERIFY(latestMail(client, user.email).is_null());
    }

    // The mail holds recovery codes, and the publishable key is public: the mailbox also takes the
    // token only the machine's owner holds.
    void mailboxNeedsTheMailboxToken()
    {
        const auto user = signUpAndSignIn();
        ServiceClient client;
        QCOMPARE(client.post("/auth/v1/recover", json{{"email", user.email}}.dump()).status, 200);
        const std::string mail = "/local/v1/mail?to=" + urlEncode(user.email);
        const auto keyOnly = client.get(mail);
        QCOMPARE(keyOnly.status, 401);
        QVERIFY(keyOnly.body.find("code") != std::string::npos);
        QVERIFY(keyOnly.body.find(user.email) == std::string::npos);
        QCOMPARE(client.get(mail, {{"Authorization", "Bearer not-the-token"}}).status, 401);
        ServiceClient signedIn;
        signedIn.setBearer(user.accessToken);
        QCOMPARE(signedIn.get(mail).status, 401);
        const auto opened = client.get(mail, mailboxAuthorization());
        QCOMPARE(opened.status, 200);
        QVERIFY(opened.json()[0]["code"].is_string());
    }

    void everyCallNeedsThePublishableKey()
    {
        ServiceClient client;
        client.setApiKey("not the key");
        QCOMPARE(client.post("/auth/v1/signup", credentials(uniqueEmail(), "secret1")).status, 401);
        QCOMPARE(client.get("/local/v1/mail?to=a%40b.c").status, 401);
    }
};

QTEST_GUILESS_MAIN(LiveTestAuthService)
#include "live_test_auth_service.moc"
