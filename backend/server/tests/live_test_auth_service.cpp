// The authentication service over HTTP: sign-up in both modes, confirmation links, sign-in
// errors, recovery codes, rate limit, refresh-token rotation, password change and sign-out.
#include "service_fixture.h"

#include "crypto.h"
#include "support/capped_service.h"

#include <QTest>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace servicetest;
using nlohmann::json;

namespace {

// Going through the JSON library instead of pasting strings together keeps quotes and backslashes
// in a password escaped. Sign-up and password sign-in take the same two members, so both use this
// body.
std::string credentials(const std::string& email, const std::string& password)
{
    return json{{"email", email}, {"password", password}}.dump();
}

// Reads the mailbox and hands back its newest entry, or a null JSON value when the reply is not
// 200, not an array or an empty array. Tests that expect no mail check is_null(), but a refused
// mailbox request gives the same null.
nlohmann::ordered_json latestMail(ServiceClient& client, const std::string& to)
{
    // The address is encoded because characters such as '+' have a meaning of their own in a query
    // string. The mailbox token goes along as a header, since the key alone does not open the
    // mailbox.
    const auto reply = client.get("/local/v1/mail?to=" + urlEncode(to), mailboxAuthorization());
    if (reply.status != 200 || !reply.json().is_array() || reply.json().empty())
        return nullptr;
    return reply.json()[0];
}

// Takes the middle part of header.payload.signature and parses it without looking at the
// signature. For "aa.bbb.cc" the dots are at 2 and 6, so substr(3, 3) gives "bbb". A payload that
// is not JSON makes parse throw, which fails the test that asked.
json claimsOf(const std::string& token)
{
    const auto first = token.find('.');
    const auto second = token.find('.', first + 1);
    std::string payload;
    ulmora::backend::crypto::base64UrlDecode(token.substr(first + 1, second - first - 1), payload);
    return json::parse(payload);
}

// Returns the reply unjudged, because the callers need the refusals (400 and its code) as much as
// the new tokens.
Reply refresh(ServiceClient& client, const std::string& token)
{
    return client.post("/auth/v1/token?grant_type=refresh_token", json{{"refresh_token", token}}.dump());
}

// Sleeps for the whole mail window counted from now, so any mail sent before the call is outside
// it afterwards. The length comes from the test setting, not from a constant; a setting of 2
// sleeps 2200 ms. The extra 200 ms keep the next request off the very edge of the window.
void waitOutRateLimit()
{
    const int seconds = std::stoi(setting("EMAIL_RATE_LIMIT_SECONDS"));
    std::this_thread::sleep_for(std::chrono::milliseconds(seconds * 1000 + 200));
}

// A confirmed account made through the confirmation link.
std::string confirmedAccount(ServiceClient& client, const std::string& password)
{
    // A fresh address for each account keeps the tests out of each other's mail windows and
    // mailboxes.
    const std::string email = uniqueEmail();
    // This throws because QCOMPARE leaves the function with a plain return, which a function
    // returning a string cannot use.
    if (client.post("/auth/v1/signup", credentials(email, password)).status != 200)
        throw std::runtime_error("sign-up failed");
    // If no mail arrived, latestMail() gives null, its "link" is null too, and get<std::string>()
    // throws, so the helper stops here and does not return an unconfirmed account.
    const std::string link = latestMail(client, email)["link"].get<std::string>();
    httplib::Client browser(client.baseUrl());
    browser.Get(link.substr(client.baseUrl().size()).c_str());
    return email;
}

} // namespace

// Qt Test runs the private slots as tests and feeds NAME_data() rows to NAME(). A failed QCOMPARE
// or QVERIFY returns from its slot at once, so later steps may rely on earlier ones. No slot hands
// an account to another; the one object kept between them is m_hostedReuse.
class LiveTestAuthService : public QObject {
    Q_OBJECT

private:
    // A service with the hosted reuse interval of refresh tokens, 10 seconds: the shared ones have
    // none. Started by the first test that needs it.
    std::unique_ptr<CappedService> m_hostedReuse;
    // Starts the service on the first call and gives later callers a new client of the same one,
    // which runs until the test object is destroyed. The tests refresh tokens here that
    // signUpAndSignIn() got without this client, so both services have to work on the same
    // database.
    ServiceClient hostedReuseClient()
    {
        if (!m_hostedReuse)
            m_hostedReuse = std::make_unique<CappedService>(1000, 4, QString(),
                                                            QStringList{"--refresh-token-reuse-interval", "10"});
        return ServiceClient(ServiceClient::At{m_hostedReuse->url().toStdString()});
    }

private slots:
    // Follows one account from sign-up to session. The same credentials are refused before the
    // link is followed and accepted after it, so the link is what makes the difference.
    void signUpRequiresConfirmationByLink()
    {
        ServiceClient client;
        const std::string email = uniqueEmail();
        // The target has a query of its own, so it is encoded below to arrive as one value of
        // redirect_to. The later Location check shows that "?from=test" came through unharmed.
        const std::string target = client.baseUrl() + "/local/v1/confirmed?from=test";
        const auto signUp =
            client.post("/auth/v1/signup?redirect_to=" + urlEncode(target), credentials(email, "secret1"));
        QCOMPARE(signUp.status, 200);
        const auto user = signUp.json();
        // Without auto-confirmation the answer is the user itself, at the top level. With it, the
        // answer is a session that holds the user under "user".
        QVERIFY(!user.contains("access_token"));
        QCOMPARE(user["email"].get<std::string>(), email);
        // One identity marks a sign-up as a new account; an address that is already registered
        // gets an empty list here.
        QCOMPARE(user["identities"].size(), std::size_t(1));

        // The password is right, so the refusal has its own code, email_not_confirmed, and not the
        // invalid_credentials of a wrong password.
        const auto early = client.post("/auth/v1/token?grant_type=password", credentials(email, "secret1"));
        QCOMPARE(early.status, 400);
        QCOMPARE(early.json()["code"].get<std::string>(), std::string("email_not_confirmed"));

        const auto mail = latestMail(client, email);
        QVERIFY(mail.is_object());
        const std::string link = mail["link"].get<std::string>();
        // rfind(prefix, 0) == 0 is a "starts with" test. The cut by baseUrl().size() below depends
        // on it: a link with another beginning would be cut in the wrong place.
        QVERIFY(link.rfind(client.baseUrl() + "/auth/v1/verify?", 0) == 0);

        // The link is followed by a browser, without the key.
        httplib::Client browser(client.baseUrl());
        // httplib does not follow redirects unless told to, so the 303 and its Location are seen
        // here and not the page behind them.
        const auto followed = browser.Get(link.substr(client.baseUrl().size()).c_str());
        // The result is empty when no answer came, and must be checked before it is dereferenced.
        QVERIFY(followed);
        QCOMPARE(followed->status, 303);
        QCOMPARE(followed->get_header_value("Location"), target);

        const auto signIn = client.post("/auth/v1/token?grant_type=password", credentials(email, "secret1"));
        QCOMPARE(signIn.status, 200);
        const auto session = signIn.json();
        QCOMPARE(session["token_type"].get<std::string>(), std::string("bearer"));
        QCOMPARE(session["expires_in"].get<int>(), 3600);
        const auto claims = claimsOf(session["access_token"].get<std::string>());
        // The token has to name the user that sign-up returned, so the id given out before
        // confirmation stays the account's id.
        QVERIFY(claims["sub"] == json(user["id"].get<std::string>()));
        QCOMPARE(claims["email"].get<std::string>(), email);
        QCOMPARE(claims["role"].get<std::string>(), std::string("authenticated"));
        QCOMPARE(claims["aud"].get<std::string>(), std::string("authenticated"));
        // The difference of the two claims is compared, not a time of day, so the clocks of the
        // test and the service do not matter. 3600 is the same lifetime that expires_in reports.
        QCOMPARE(claims["exp"].get<long long>() - claims["iat"].get<long long>(), 3600LL);
        // The session id in the token is what the refresh tests compare to see that a refreshed
        // token still belongs to the same session.
        QVERIFY(claims["session_id"].is_string());
        QVERIFY(!session["refresh_token"].get<std::string>().empty());

        // A link works once.
        const auto again = browser.Get(link.substr(client.baseUrl().size()).c_str());
        // A used link is still answered with a redirect, because a browser is at the other end.
        // The failure is told in the Location's error_code, not in the status.
        QCOMPARE(again->status, 303);
        QVERIFY(again->get_header_value("Location").find("error_code=otp_expired") != std::string::npos);
    }

    // An unlisted redirect target does not make the sign-up fail: it answers 200 and sends the
    // link. Only the destination changes, to the service's own page.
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
        // The comparison is of the whole address, so nothing of the requested target may be left
        // in it, not even as a parameter.
        QCOMPARE(followed->get_header_value("Location"), client.baseUrl() + "/local/v1/confirmed");
    }

    // An address that has an account is answered as a new one is (the hosted service's look-alike
    // user, whose empty identities are all that tells it apart): a new id, no times but this
    // sign-up's, the data sent; nothing of the account, which keeps its password and data.
    void signUpOfARegisteredAddress()
    {
        ServiceClient client;
        const std::string email = confirmedAccount(client, "secret1");
        Database db;
        // The real id is read from the database to set the account up and, later, to show that the
        // answer does not give it away.
        const std::string id = db.scalar("select id from auth.users where email = '" + email + "'");
        // The account gets a creation time a day old and a name of its own. If the second sign-up
        // answered with the account's values, they would differ visibly from what a new user gets.
        db.exec("update auth.users set created_at = now() - interval '1 day', raw_user_meta_data = "
                "'{\"full_name\": \"First\"}' where id = '" +
                id + "'");
        // The sign-in gives the account a past, so that an empty last_sign_in_at in the later
        // answer says something.
        QCOMPARE(client.post("/auth/v1/token?grant_type=password", credentials(email, "secret1")).status, 200);
        // confirmedAccount() has just caused a mail to this address, and another sign-up within
        // the window could run into the mail limit.
        waitOutRateLimit();
        // A truly new sign-up made just before serves as the pattern: its time is the lower bound
        // for created_at and its members are the ones the look-alike must have.
        const auto fresh = client.post("/auth/v1/signup", credentials(uniqueEmail(), "another1")).json();

        const auto again =
            client.post("/auth/v1/signup",
                        json{{"email", email}, {"password", "another1"}, {"data", {{"full_name", "Other"}}}}.dump());
        QCOMPARE(again.status, 200);
        const auto user = again.json();
        QVERIFY(user["identities"].is_array());
        QVERIFY(user["identities"].empty());
        QCOMPARE(user["email"].get<std::string>(), email);
        QVERIFY(user["id"].get<std::string>() != id);
        // These are times a confirmed account may have and a new one does not, so a value in any
        // of them would tell that the address is known.
        for (const char* unset : {"email_confirmed_at", "confirmed_at", "last_sign_in_at", "recovery_sent_at"})
            QVERIFY2(user[unset].is_null(), unset);
        QVERIFY(user["created_at"] == user["updated_at"]);
        QVERIFY(user["created_at"] == user["confirmation_sent_at"]);
        // The times are compared as text, which orders them correctly as long as both are written
        // in the same format. The account's own creation time, a day back, would fail here.
        QVERIFY(user["created_at"].get<std::string>() > fresh["created_at"].get<std::string>());
        QVERIFY(user["user_metadata"] == json({{"full_name", "Other"}}));
        // Values differ between two users, so only the member names are compared. One member too
        // many or too few would tell the look-alike from a new user.
        std::vector<std::string> keys, freshKeys;
        for (const auto& [key, value] : user.items())
            keys.push_back(key);
        for (const auto& [key, value] : fresh.items())
            freshKeys.push_back(key);
        QVERIFY(keys == freshKeys);

        // ... and the account keeps its password and data.
        const auto signIn = client.post("/auth/v1/token?grant_type=password", credentials(email, "secret1"));
        QCOMPARE(signIn.status, 200);
        QVERIFY(signIn.json()["user"]["user_metadata"] == json({{"full_name", "First"}}));
        // The password of the second sign-up must not open the account, although that sign-up was
        // answered with 200.
        QCOMPARE(client.post("/auth/v1/token?grant_type=password", credentials(email, "another1")).status, 400);

        // With auto-confirmation there is no mail step to hide behind: a new address would get a
        // session at once. So this mode says openly, with 422, that the user exists. The address
        // was registered through the other service, which shows that the two share their accounts.
        ServiceClient autoConfirm("SUPABASE_URL_AUTO_CONFIRM");
        const auto refused = autoConfirm.post("/auth/v1/signup", credentials(email, "secret1"));
        QCOMPARE(refused.status, 422);
        QCOMPARE(refused.json()["code"].get<std::string>(), std::string("user_already_exists"));
    }

    // A second sign-up of an address not yet confirmed replaced its password, so whoever signed up
    // second took the account over, and the first link stopped working. Now it changes nothing of
    // the account and sends the link again; the first link still confirms it.
    void signUpAgainBeforeConfirmationChangesNothing()
    {
        ServiceClient client;
        const std::string email = uniqueEmail();
        QCOMPARE(client
                     .post("/auth/v1/signup",
                           json{{"email", email}, {"password", "secret1"}, {"data", {{"full_name", "First"}}}}.dump())
                     .status,
                 200);
        const std::string firstLink = latestMail(client, email)["link"].get<std::string>();
        // Without the wait the second sign-up would fall into the mail window of the first, and
        // there would be no second mail to look at.
        waitOutRateLimit();
        const auto again =
            client.post("/auth/v1/signup",
                        json{{"email", email}, {"password", "taken over"}, {"data", {{"full_name", "Other"}}}}.dump());
        QCOMPARE(again.status, 200);
        // The address is not confirmed yet, so the answer looks like that of a new account, with
        // one identity, unlike the empty list for a confirmed one.
        QCOMPARE(again.json()["identities"].size(), std::size_t(1));
        QVERIFY(again.json()["user_metadata"] == json({{"full_name", "Other"}})); // what was sent, not the account's
        const auto mails = client.get("/local/v1/mail?to=" + urlEncode(email), mailboxAuthorization()).json();
        QCOMPARE(mails.size(), std::size_t(2));
        // The newest mail comes first, so entry 0 is the second one. Its link differs from the
        // first, which means two links are open for the same account.
        QVERIFY(mails[0]["link"].get<std::string>() != firstLink);

        httplib::Client browser(client.baseUrl());
        // The older link is followed on purpose: sending a new one must not make it invalid.
        const auto followed = browser.Get(firstLink.substr(client.baseUrl().size()).c_str());
        QVERIFY(followed);
        // The status is 303 for a failed link as well, so success is read from a Location without
        // an error.
        QVERIFY(followed->get_header_value("Location").find("error") == std::string::npos);
        // This check has to come after the confirmation. Before it, even the right password is
        // answered with 400, and the status would prove nothing about which password was kept.
        QCOMPARE(client.post("/auth/v1/token?grant_type=password", credentials(email, "taken over")).status, 400);
        const auto signIn = client.post("/auth/v1/token?grant_type=password", credentials(email, "secret1"));
        QCOMPARE(signIn.status, 200);
        QVERIFY(signIn.json()["user"]["user_metadata"] == json({{"full_name", "First"}}));
    }

    void autoConfirmSignUpReturnsASession()
    {
        ServiceClient autoConfirm("SUPABASE_URL_AUTO_CONFIRM");
        const std::string email = uniqueEmail();
        const auto reply = autoConfirm.post("/auth/v1/signup", credentials(email, "secret1"));
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.json()["access_token"].is_string());
        QCOMPARE(reply.json()["user"]["email"].get<std::string>(), email);
        // Nothing is left to confirm, so no mail may have been sent.
        QVERIFY(latestMail(autoConfirm, email).is_null());
    }

    void weakPasswordIsRefused()
    {
        ServiceClient client;
        // Five characters are too few, while "secret1" with its seven passes in the other tests.
        const auto reply = client.post("/auth/v1/signup", credentials(uniqueEmail(), "12345"));
        QCOMPARE(reply.status, 422);
        QCOMPARE(reply.json()["code"].get<std::string>(), std::string("weak_password"));
        // The error code is sent under both names, "code" and "error_code", and the two have to
        // agree.
        QCOMPARE(reply.json()["error_code"].get<std::string>(), std::string("weak_password"));
        QVERIFY(reply.json()["msg"].is_string());
    }

    // Both rows expect the same status, code and message. A difference between them would tell a
    // caller which addresses have accounts.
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
        // The conditional creates an account only for the row that needs one.
        const std::string email = knownAddress ? signUpAndSignIn().email : uniqueEmail();
        const auto reply = client.post("/auth/v1/token?grant_type=password", credentials(email, "not it 123"));
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json()["code"].get<std::string>(), std::string("invalid_credentials"));
        QCOMPARE(reply.json()["msg"].get<std::string>(), std::string("Invalid login credentials"));
    }

    // Goes through a whole recovery: a wrong code, the right one, the right one again, refused
    // passwords, then a good one. The order matters, as the right code must survive the wrong
    // guess and the recovery session must survive the refused passwords.
    void passwordRecoveryByCode()
    {
        ServiceClient client;
        const auto user = signUpAndSignIn();
        QCOMPARE(client.post("/auth/v1/recover", json{{"email", user.email}}.dump()).status, 200);
        const auto mail = latestMail(client, user.email);
        const std::string code = mail["code"].get<std::string>();
        QCOMPARE(code.size(), std::size_t(6));
        QVERIFY(mail["text"].get<std::string>().find(code) != std::string::npos);

        // The code is random, so a fixed wrong guess could happen to be right. "000000" is used
        // unless it is the code itself, and then "000001".
        const std::string wrong = code == "000000" ? "000001" : "000000";
        const auto refused =
            client.post("/auth/v1/verify", json{{"type", "recovery"}, {"email", user.email}, {"token", wrong}}.dump());
        // A wrong code, a used one and an expired one all get 403 with otp_expired, so the answer
        // does not say which of them it was.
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

        // A separate client carries the recovery token, so that client stays without a user token
        // for the sign-ins and refreshes below.
        ServiceClient signedIn;
        signedIn.setBearer(recoveryToken);
        const auto same = signedIn.put("/auth/v1/user", json{{"password", user.password}}.dump());
        QCOMPARE(same.status, 422);
        QCOMPARE(same.json()["code"].get<std::string>(), std::string("same_password"));
        // This password is different from the old one but too short, so it gets past the
        // same_password check and meets the length rule.
        QVERIFY(signedIn.put("/auth/v1/user", json{{"password", "12345"}}.dump()).json()["code"] == "weak_password");
        const auto changed = signedIn.put("/auth/v1/user", json{{"password", "brand new 2"}}.dump());
        QCOMPARE(changed.status, 200);
        QCOMPARE(changed.json()["id"].get<std::string>(), user.id);
        // The reset ends the sessions from before it; the one the code gave goes on.
        QCOMPARE(refresh(client, user.refreshToken).status, 400);
        QCOMPARE(signedIn.get("/auth/v1/user").status, 200);
        QCOMPARE(refresh(client, verified.json()["refresh_token"].get<std::string>()).status, 200);

        // The old password must be gone and the new one in force; either check alone would leave
        // the other half open.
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
        // Moving the expiry in the database replaces waiting for a code to run out. The update is
        // limited to this user's rows, so codes of other tests are left alone.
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
        // If the code is "123456" the guess is "654321", otherwise "123456", so the five guesses
        // are sure to be wrong.
        const std::string wrong = code == "123456" ? "654321" : "123456";
        for (int i = 0; i < 5; ++i)
            QCOMPARE(
                client
                    .post("/auth/v1/verify", json{{"type", "recovery"}, {"email", user.email}, {"token", wrong}}.dump())
                    .status,
                403);
        // The sixth try carries the right code and is still refused, exactly as if the code had
        // expired.
        const auto reply =
            client.post("/auth/v1/verify", json{{"type", "recovery"}, {"email", user.email}, {"token", code}}.dump());
        QCOMPARE(reply.status, 403);
        QCOMPARE(reply.json()["code"].get<std::string>(), std::string("otp_expired"));
    }

    // A new code every minute gave five more guesses every minute, about 7,200 a day. Wrong
    // guesses now count for the address over the hour a code lives, whichever codes they were at.
    void wrongGuessesCountAcrossCodes()
    {
        ServiceClient client;
        const auto user = signUpAndSignIn();
        QCOMPARE(client.post("/auth/v1/recover", json{{"email", user.email}}.dump()).status, 200);
        const std::string first = latestMail(client, user.email)["code"].get<std::string>();
        const std::string wrong = first == "123456" ? "654321" : "123456";
        const auto verify = [&](const std::string& code) {
            return client.post("/auth/v1/verify",
                               json{{"type", "recovery"}, {"email", user.email}, {"token", code}}.dump());
        };
        // Uses up the guesses at the first code. The second code is then refused at its first use,
        // although nobody guessed at it.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(verify(wrong).status, 403);
        // A new code means a new mail to the same address, which is only sent once the window has
        // passed.
        waitOutRateLimit();
        QCOMPARE(client.post("/auth/v1/recover", json{{"email", user.email}}.dump()).status, 200);
        const std::string second = latestMail(client, user.email)["code"].get<std::string>();
        const auto refused = verify(second);
        QCOMPARE(refused.status, 403);
        QCOMPARE(refused.json()["code"].get<std::string>(), std::string("otp_expired"));

        // An hour after the wrong guesses, a code works again.
        Database().exec("update auth.one_time_tokens set created_at = created_at - interval '1 hour' "
                        "where user_id = '" +
                        user.id + "' and failed_attempts > 0");
        // This is the same code that was just refused. It works now because only the rows with
        // failed guesses were moved back by an hour, so the earlier refusal came from the count
        // and did not use the code up.
        QCOMPARE(verify(second).status, 200);
    }

    // Status and body give nothing away about the address. Only the mailbox, which a caller with
    // the key alone cannot open, shows that no mail was sent.
    void recoveryAnswersAlikeForUnknownAddresses()
    {
        ServiceClient client;
        const std::string email = uniqueEmail();
        const auto reply = client.post("/auth/v1/recover", json{{"email", email}}.dump());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, std::string("{}"));
        QVERIFY(latestMail(client, email).is_null());
    }

    // Three requests give two mails: the first is sent, the second is refused with 429, and the
    // third is sent after the wait. The count at the end shows that the refused one did not send a
    // mail after all.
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
    // only within the reuse interval (with the current one), later refused.
    void refreshTokensRotate()
    {
        ServiceClient client = hostedReuseClient();
        const auto user = signUpAndSignIn();
        // This lambda hides the helper of the same name and is bound to the client with the
        // 10-second interval, so every call below goes to that service.
        const auto refresh = [&client](const std::string& token) {
            return client.post("/auth/v1/token?grant_type=refresh_token", json{{"refresh_token", token}}.dump());
        };
        const auto first = refresh(user.refreshToken);
        QCOMPARE(first.status, 200);
        const std::string next = first.json()["refresh_token"].get<std::string>();
        QVERIFY(next != user.refreshToken);
        // A refresh gives new tokens for the same session, so the session id must stay the same.
        QVERIFY(claimsOf(first.json()["access_token"].get<std::string>())["session_id"] ==
                claimsOf(user.accessToken)["session_id"]);

        const auto again = refresh(user.refreshToken);
        QCOMPARE(again.status, 200);
        // The repeated request gets the successor already handed out, not a further one. A second
        // successor would split the session into two chains.
        QCOMPARE(again.json()["refresh_token"].get<std::string>(), next);
        QVERIFY(claimsOf(again.json()["access_token"].get<std::string>())["session_id"] ==
                claimsOf(user.accessToken)["session_id"]);

        // An unknown token is refused, and the next line shows that the session goes on
        // undisturbed.
        QCOMPARE(refresh("made up").status, 400);
        // The chain is now user.refreshToken, next, third. The third is current, next is its
        // parent and the first token its grandparent.
        const auto third = refresh(next);
        QCOMPARE(third.status, 200);
        // Within the reuse interval an older token too is answered with the session's current one.
        const auto grandparent = refresh(user.refreshToken);
        QCOMPARE(grandparent.status, 200);
        QVERIFY(grandparent.json()["refresh_token"] == third.json()["refresh_token"]);

        // The parent of the current token, exchanged long ago: still answered with the current one.
        Database().exec("update auth.refresh_tokens set revoked_at = revoked_at - interval '1 hour' "
                        "where token_hash = '" +
                        ulmora::backend::crypto::sha256Hex(next) + "'");
        // The table holds hashes of the tokens, so the row was found by sha256Hex(next). Its
        // exchange now lies an hour back, far beyond the 10 seconds, and only its place as parent
        // of the current token still gets it an answer.
        const auto late = refresh(next);
        QCOMPARE(late.status, 200);
        QCOMPARE(late.json()["refresh_token"].get<std::string>(), third.json()["refresh_token"].get<std::string>());
        // Exchanging the third token makes a fourth one current, which turns next from parent into
        // grandparent. With its exchange an hour old, neither exception covers it any more and the
        // next call is refused.
        QCOMPARE(refresh(third.json()["refresh_token"].get<std::string>()).status, 200);
        const auto stale = refresh(next);
        QCOMPARE(stale.status, 400);
        QCOMPARE(stale.json()["code"].get<std::string>(), std::string("refresh_token_already_used"));
    }

    // A refresh token issued before a password change still gave a session. A change ends every
    // other session of the user; the one that made it goes on.
    void passwordChangeEndsTheOtherSessions()
    {
        ServiceClient client;
        const auto user = signUpAndSignIn();
        // Signing in again opens a second session for the same user. The second one changes the
        // password, so the first is the one that has to end.
        const auto other = client.post("/auth/v1/token?grant_type=password", credentials(user.email, user.password));
        QCOMPARE(other.status, 200);
        ServiceClient changer;
        changer.setBearer(other.json()["access_token"].get<std::string>());
        QCOMPARE(changer.put("/auth/v1/user", json{{"password", "brand new 2"}}.dump()).status, 200);

        const auto ended = refresh(client, user.refreshToken);
        QCOMPARE(ended.status, 400);
        // The code is refresh_token_not_found, not refresh_token_already_used: this token was not
        // exchanged before, its session is gone.
        QCOMPARE(ended.json()["code"].get<std::string>(), std::string("refresh_token_not_found"));
        ServiceClient endedSession;
        endedSession.setBearer(user.accessToken);
        // An access token is refused as soon as its session has ended, without waiting for its own
        // expiry time to pass.
        QCOMPARE(endedSession.get("/auth/v1/user").json()["code"].get<std::string>(), std::string("session_not_found"));

        QCOMPARE(changer.get("/auth/v1/user").status, 200);
        QCOMPARE(refresh(client, other.json()["refresh_token"].get<std::string>()).status, 200);
    }

    // A refresh token used again: within the reuse interval it is answered with its session's
    // current token (answers lost one after another); the parent of the current token at any time
    // (an answer lost, then a long time without a line); any other, later, is taken for a stolen
    // token and ends its whole session.
    void reusedRefreshTokenEndsItsSession()
    {
        ServiceClient client = hostedReuseClient();
        const auto user = signUpAndSignIn();
        // Three exchanges build the chain user.refreshToken, second, third, fourth, with fourth as
        // the current token. An exchange that failed has no refresh_token, and get<std::string>()
        // throws on it.
        const std::string second = refresh(client, user.refreshToken).json()["refresh_token"].get<std::string>();
        const std::string third = refresh(client, second).json()["refresh_token"].get<std::string>();
        const std::string fourth = refresh(client, third).json()["refresh_token"].get<std::string>();

        const auto recent = refresh(client, user.refreshToken);
        QCOMPARE(recent.status, 200);
        // The first token is three exchanges old and still gets fourth, because its own exchange
        // was less than 10 seconds ago. A run that is slower than that between the first exchange
        // and this call would fail here.
        QCOMPARE(recent.json()["refresh_token"].get<std::string>(), fourth);

        Database().exec("update auth.refresh_tokens set revoked_at = revoked_at - interval '1 hour' "
                        "where session_id = (select session_id from auth.refresh_tokens where token_hash = '" +
                        ulmora::backend::crypto::sha256Hex(fourth) + "')");
        // With all exchanges of the session moved back an hour, third is still answered as the
        // parent of fourth. This has to be checked before second is used, since that call ends the
        // session.
        QCOMPARE(refresh(client, third).json()["refresh_token"].get<std::string>(), fourth);
        const auto stolen = refresh(client, second);
        QCOMPARE(stolen.status, 400);
        QCOMPARE(stolen.json()["code"].get<std::string>(), std::string("refresh_token_already_used"));

        // The current token, its parent and the oldest one are all refused now, so the whole chain
        // went and not just the token that was reused.
        for (const std::string& token : {fourth, third, user.refreshToken})
            QCOMPARE(refresh(client, token).status, 400);
        ServiceClient signedIn;
        signedIn.setBearer(user.accessToken);
        // The access token from the original sign-in goes with the session too.
        QCOMPARE(signedIn.get("/auth/v1/user").status, 403);
        // The user's other sessions go on.
        QCOMPARE(client.post("/auth/v1/token?grant_type=password", credentials(user.email, user.password)).status, 200);
    }

    // New passwords are hashed with bcrypt at cost 10; a hash of an older cost still signs in, and
    // is made again at cost 10 then.
    void passwordsAreHashedAtCost10()
    {
        ServiceClient client;
        Database db;
        const auto user = signUpAndSignIn();
        // Kept as a query and not as a value, because the stored hash is read again after each
        // change.
        const std::string hashOf = "select encrypted_password from auth.users where id = '" + user.id + "'";
        // The first seven characters of a bcrypt hash name its variant and its cost, here 10. The
        // cost has two digits, so 6 appears as "06" below.
        QCOMPARE(db.scalar(hashOf).substr(0, 7), std::string("$2a$10$"));
        // Replaces the stored hash with one of the same password at cost 6, made by pgcrypto. The
        // user notices nothing, as the password stays the same.
        db.exec("update auth.users set encrypted_password = crypt('" + user.password +
                "', gen_salt('bf', 6)) "
                "where id = '" +
                user.id + "'");
        QCOMPARE(db.scalar(hashOf).substr(0, 7), std::string("$2a$06$"));
        QCOMPARE(client.post("/auth/v1/token?grant_type=password", credentials(user.email, user.password)).status, 200);
        // The sign-in just before had the plain password at hand, which is needed to make a new
        // hash, and stored it at cost 10.
        QCOMPARE(db.scalar(hashOf).substr(0, 7), std::string("$2a$10$"));
        // A second sign-in shows that the new hash was made from the right password; its prefix
        // alone would not.
        QCOMPARE(client.post("/auth/v1/token?grant_type=password", credentials(user.email, user.password)).status, 200);
    }

    // An address without an account costs a sign-in the same hash as one with an account, so the
    // time of the answer does not tell them apart (0.7 against 6.6 ms before).
    void unknownAddressCostsTheSameHash()
    {
        ServiceClient client;
        const std::string known = signUpAndSignIn().email;
        // The median time of five refused sign-ins; a negative one when any was not refused.
        const auto median = [&client](const std::function<std::string()>& email) {
            std::vector<double> ms;
            for (int i = 0; i < 5; ++i) {
                const auto started = std::chrono::steady_clock::now();
                if (client.post("/auth/v1/token?grant_type=password", credentials(email(), "not it 123")).status != 400)
                    return -1.0;
                ms.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
            }
            std::sort(ms.begin(), ms.end());
            // The middle of five sorted times is not moved by a single slow answer: 40, 41, 42, 43
            // and 300 ms give 42.
            return ms[2];
        };
        const double knownMs = median([&] { return known; });
        const double unknownMs = median([] { return uniqueEmail(); });
        // Catches the -1 of a sign-in that was not refused; with two negative values the
        // comparison below could pass by chance. That comparison leaves wide room: at 45 ms for a
        // known address the unknown one must take more than 15, which an answer without a hash, at
        // about 1 ms, does not reach.
        QVERIFY(knownMs > 0 && unknownMs > 0);
        // Not a measure of speed: a bcrypt hash at cost 10 takes tens of milliseconds, a sign-in
        // without one about one.
        QVERIFY2(unknownMs > knownMs / 3,
                 (std::to_string(unknownMs) + " ms against " + std::to_string(knownMs) + " ms").c_str());
    }

    // A token signed with the right secret is still refused unless made by this service for a
    // signed-in user: its issuer and audience are checked.
    void tokensOfAnotherIssuerOrAudienceAreRefused_data()
    {
        QTest::addColumn<QString>("claim");
        QTest::addColumn<QString>("value"); // empty: the claim left out
        QTest::newRow("audience") << "aud"
                                  << "service";
        QTest::newRow("no audience") << "aud"
                                     << "";
        QTest::newRow("issuer") << "iss"
                                << "https://elsewhere.example/auth/v1";
        QTest::newRow("no issuer") << "iss"
                                   << "";
    }
    void tokensOfAnotherIssuerOrAudienceAreRefused()
    {
        QFETCH(QString, claim);
        QFETCH(QString, value);
        const auto user = signUpAndSignIn();
        auto claims = nlohmann::ordered_json::parse(claimsOf(user.accessToken).dump());
        ServiceClient genuine;
        // The unchanged claims are signed again and tried first. Only because this token passes
        // can the later refusals be put down to the changed claim and not to the way the test
        // signs.
        genuine.setBearer(signToken(claims));
        QCOMPARE(genuine.get("/auth/v1/user").status, 200);
        QCOMPARE(genuine.get("/rest/v1/profiles?select=id").status, 200);

        // An empty value removes the claim altogether, because a missing claim and a wrong one are
        // separate cases and both must be refused.
        if (value.isEmpty())
            claims.erase(claim.toStdString());
        else
            claims[claim.toStdString()] = value.toStdString();
        ServiceClient other;
        other.setBearer(signToken(claims));
        const auto auth = other.get("/auth/v1/user");
        // The two halves of the service refuse the same token each in their own way: the
        // authentication side with 403 and bad_jwt, the data side with 401 and PGRST301.
        QCOMPARE(auth.status, 403);
        QCOMPARE(auth.json()["code"].get<std::string>(), std::string("bad_jwt"));
        const auto rest = other.get("/rest/v1/profiles?select=id");
        QCOMPARE(rest.status, 401);
        QCOMPARE(rest.json()["code"].get<std::string>(), std::string("PGRST301"));
    }

    void logoutEndsTheSession()
    {
        const auto user = signUpAndSignIn();
        ServiceClient signedIn;
        signedIn.setBearer(user.accessToken);
        QCOMPARE(signedIn.get("/auth/v1/user").json()["email"].get<std::string>(), user.email);
        QCOMPARE(signedIn.post("/auth/v1/logout", "").status, 204);
        const auto after = signedIn.get("/auth/v1/user");
        // The token itself has not changed and worked a moment ago. It is refused because its
        // session no longer exists.
        QCOMPARE(after.status, 403);
        QCOMPARE(after.json()["code"].get<std::string>(), std::string("session_not_found"));
        ServiceClient client;
        // The refresh token must be dead as well, or the session could be brought back after
        // signing out.
        QCOMPARE(
            client.post("/auth/v1/token?grant_type=refresh_token", json{{"refresh_token", user.refreshToken}}.dump())
                .status,
            400);
    }

    void userNeedsAValidToken()
    {
        ServiceClient client;
        // No token at all is answered with 401, a token that does not hold with 403.
        QCOMPARE(client.get("/auth/v1/user").status, 401);
        const auto user = signUpAndSignIn();
        std::string forged = user.accessToken;
        // An HS256 signature is 32 bytes, 43 characters in base64url, so the tenth character from
        // the end lies within it. The last one would not do: two of its six bits are spare, and
        // 'A' and 'B' differ only in a spare bit, so the decoded signature could stay the same.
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
        // The short password finds no account, since the refused sign-up must not have created
        // one.
        QCOMPARE(autoConfirm.post("/auth/v1/token?grant_type=password", credentials(email, "ab"))
                     .json()["code"]
                     .get<std::string>(),
                 std::string("invalid_credentials"));
    }

    // The rows put the NUL in member values, in a member name and, as %00, in the query, so the
    // rule is tried on every one of these places. In the bodies %1 stands for the account's
    // address.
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
        // Only the body goes through arg(), so the %00 in a path is sent as written.
        const auto reply = client.post(path.toStdString(), body.arg(QString::fromStdString(user.email)).toStdString());
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json()["code"].get<std::string>(), std::string("validation_failed"));
        // The refusal carries the API version header as well, so clients that read it can treat it
        // like other errors of the service.
        QCOMPARE(reply.header("X-Supabase-Api-Version"), std::string("2024-01-01"));
        // The rows for the recovery path name a real account. No mail means that the request was
        // refused before it had any effect.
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
        // The refusal must not repeat the address or anything of the mail, so the body is searched
        // as raw text.
        QVERIFY(keyOnly.body.find(user.email) == std::string::npos);
        QCOMPARE(client.get(mail, {{"Authorization", "Bearer not-the-token"}}).status, 401);
        ServiceClient signedIn;
        signedIn.setBearer(user.accessToken);
        // Being signed in as the person the mail was sent to does not open the mailbox either.
        QCOMPARE(signedIn.get(mail).status, 401);
        // The last request shows that the mail was there all along and that the refusals were due
        // to the token.
        const auto opened = client.get(mail, mailboxAuthorization());
        QCOMPARE(opened.status, 200);
        QVERIFY(opened.json()[0]["code"].is_string());
    }

    void everyCallNeedsThePublishableKey()
    {
        ServiceClient client;
        // Replaces the key the client would otherwise send, so the requests are complete apart
        // from it.
        client.setApiKey("not the key");
        QCOMPARE(client.post("/auth/v1/signup", credentials(uniqueEmail(), "secret1")).status, 401);
        QCOMPARE(client.get("/local/v1/mail?to=a%40b.c").status, 401);
    }
};

// Makes a main() with a QCoreApplication, so the tests run without a display. The .moc include
// after it is needed because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(LiveTestAuthService)
#include "live_test_auth_service.moc"
