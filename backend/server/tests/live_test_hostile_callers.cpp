// Callers out to harm the service: bodies nested deep, too large or compressed, sent with a length
// or in chunks; clients that send their request a line at a time and hold their connections; floods
// of sign-ins, sign-ups, recovery requests and code checks. The service refuses each in the hosted
// service's shapes and goes on answering everyone else at once. Runs a service of its own (on the
// shared database) with small limits; its callers come from addresses of their own on the loopback
// network (127.0.0.x), so that the limits of one test are not spent by another.
#include "service_fixture.h"

#include "support/capped_service.h"

#include <QByteArray>
#include <QFile>
#include <QScopeGuard>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

using namespace servicetest;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// The limits of the test's own service.
constexpr int kRequestTimeoutSeconds = 2;
constexpr int kConnectionsPerAddress = 16;
constexpr int kRateLimit = 3;              // requests of one kind per address, and per e-mail address ...
constexpr int kRateLimitWindowSeconds = 3; // ... filled again over this window: one a second
constexpr int kMaxBodyBytes = 1024 * 1024;

std::string nestedArrays(int depth)
{
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

// Another loopback address for each caller that needs limits of its own.
std::string nextAddress()
{
    static std::atomic<int> last{20};
    return "127.0.0." + std::to_string(++last);
}

long residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// A connection written byte by byte, for callers no HTTP client plays.
class RawConnection {
public:
    RawConnection(int port, const std::string& from)
        : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(static_cast<std::uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        m_connected = ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                      ::connect(m_fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
    }
    ~RawConnection() { ::close(m_fd); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_connected; }

    // False once the service closed the connection or stopped reading for a second.
    bool send(std::string_view data)
    {
        while (!data.empty()) {
            pollfd ready{m_fd, POLLOUT, 0};
            if (::poll(&ready, 1, 1000) != 1 || (ready.revents & (POLLERR | POLLHUP)))
                return false;
            const ssize_t sent = ::send(m_fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent <= 0)
                return false;
            data.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    // Whether the service has written or closed (without waiting).
    bool answered() const
    {
        pollfd ready{m_fd, POLLIN, 0};
        return ::poll(&ready, 1, 0) == 1;
    }

    // What the service writes until it closes the connection, or `wait` passes.
    std::string receive(std::chrono::milliseconds wait)
    {
        const auto until = Clock::now() + wait;
        char buffer[4096];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            pollfd ready{m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) != 1)
                return m_received;
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                m_closed = true;
                return m_received;
            }
            m_received.append(buffer, static_cast<std::size_t>(n));
        }
    }
    bool closed() const { return m_closed; }

private:
    int m_fd;
    bool m_connected = false;
    bool m_closed = false;
    std::string m_received;
};

std::string statusLine(const std::string& answer)
{
    return answer.substr(0, answer.find("\r\n"));
}

} // namespace

class LiveTestHostileCallers : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CappedService> m_service;
    int m_port = 0;

    ServiceClient client(const std::string& from = nextAddress())
    {
        ServiceClient c(ServiceClient::At{m_service->url().toStdString()});
        c.setSourceAddress(from);
        return c;
    }
    std::string head(const std::string& requestLine, const std::string& headers) const
    {
        return requestLine + "\r\nHost: 127.0.0.1\r\napikey: " + setting("SUPABASE_PUBLISHABLE_KEY") +
               "\r\nContent-Type: application/json\r\n" + headers + "\r\n";
    }
    bool stillAnswers()
    {
        const auto reply = client().get("/local/v1/confirmed");
        return reply.status == 200;
    }

private slots:
    void initTestCase()
    {
        m_service = std::make_unique<CappedService>(
            1000, 4, QString(),
            QStringList{"--request-timeout", QString::number(kRequestTimeoutSeconds), "--connections-per-address",
                        QString::number(kConnectionsPerAddress), "--max-connections", "64", "--http-threads", "8",
                        "--max-body-bytes", QString::number(kMaxBodyBytes), "--sign-in-rate-limit",
                        QString::number(kRateLimit), "--sign-up-rate-limit", QString::number(kRateLimit),
                        "--recovery-rate-limit", QString::number(kRateLimit), "--verification-rate-limit",
                        QString::number(kRateLimit), "--rate-limit-window", QString::number(kRateLimitWindowSeconds),
                        // No e-mail window: the limits per e-mail address are what is seen here.
                        "--email-rate-limit", "0"});
        m_port = m_service->url().section(':', -1).toInt();
        QVERIFY(m_port > 0);
    }

    // A sign-up whose user data nested 100,000 deep stopped the service (its JSON writer recursed
    // once per level). Every body is checked for depth before it is parsed.
    void deepBodiesAreRefused_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("code");
        const QString deep = QString::fromStdString(nestedArrays(100000));
        QTest::newRow("sign-up data") << "POST"
                                      << "/auth/v1/signup"
                                      << R"({"email": "%1", "password": "secret12", "data": {"x": )" + deep + "}}"
                                      << "bad_json";
        QTest::newRow("sign-in") << "POST"
                                 << "/auth/v1/token?grant_type=password"
                                 << R"({"email": "%1", "password": )" + deep + "}"
                                 << "bad_json";
        QTest::newRow("user data") << "PUT"
                                   << "/auth/v1/user"
                                   << R"({"data": )" + deep + "}"
                                   << "bad_json";
        QTest::newRow("table insert") << "POST"
                                      << "/rest/v1/profiles" << deep << "PGRST102";
        QTest::newRow("table update") << "PATCH"
                                      << "/rest/v1/profiles?id=eq.%2"
                                      << R"({"full_name": )" + deep + "}"
                                      << "PGRST102";
        QTest::newRow("function call") << "POST"
                                       << "/rest/v1/rpc/bootstrap_workspace"
                                       << R"({"workspace_name": )" + deep + "}"
                                       << "PGRST102";
    }
    void deepBodiesAreRefused()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(QString, code);
        const auto user = signUpAndSignIn();
        auto caller = client();
        caller.setBearer(user.accessToken);
        const std::string target = QString(path).replace("%2", QString::fromStdString(user.id)).toStdString();
        const std::string text = QString(body).replace("%1", QString::fromStdString(uniqueEmail())).toStdString();
        const Reply reply = method == "POST"  ? caller.post(target, text)
                            : method == "PUT" ? caller.put(target, text)
                                              : caller.patch(target, text);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json()["code"].get<std::string>(), code.toStdString());
        QVERIFY(stillAnswers());
    }

    // Depth within the limit is kept as sent.
    void moderatelyNestedDataIsKept()
    {
        json data = json::object();
        json* level = &data;
        for (int i = 0; i < 30; ++i)
            level = &((*level)["next"] = json::object());
        (*level)["name"] = "deep";
        const auto reply = client().post(
            "/auth/v1/signup", json{{"email", uniqueEmail()}, {"password", "secret12"}, {"data", data}}.dump());
        QCOMPARE(reply.status, 200);
        QVERIFY(json::parse(reply.json()["user_metadata"].dump()) == data);
    }

    // A body over the limit is refused with 413 as soon as it is seen to be, however it is sent, and
    // is never held whole (a chunked one of 512 MiB grew the service by 780 MB, and one inflated
    // from a small compressed body would too).
    void largeBodiesAreRefused_data()
    {
        QTest::addColumn<QString>("framing");
        QTest::newRow("length") << "length";
        QTest::newRow("chunked") << "chunked";
    }
    void largeBodiesAreRefused()
    {
        QFETCH(QString, framing);
        const long before = residentKiB(m_service->processId());
        RawConnection connection(m_port, nextAddress());
        QVERIFY(connection.connected());
        constexpr std::size_t kTotal = 64u * 1024 * 1024;
        const std::string piece(64 * 1024, ' ');
        const bool chunked = framing == "chunked";
        QVERIFY(connection.send(
            head("POST /auth/v1/signup HTTP/1.1",
                 chunked ? "Transfer-Encoding: chunked\r\n" : "Content-Length: " + std::to_string(kTotal) + "\r\n")));
        std::size_t sent = 0;
        while (sent < kTotal && !connection.answered()) {
            std::stringstream chunk;
            if (chunked)
                chunk << std::hex << piece.size() << "\r\n" << piece << "\r\n";
            else
                chunk << piece;
            if (!connection.send(chunk.str()))
                break;
            sent += piece.size();
        }
        const std::string answer = connection.receive(std::chrono::seconds(5));
        QCOMPARE(statusLine(answer), std::string("HTTP/1.1 413 Payload Too Large"));
        QVERIFY(answer.find("\"code\"") != std::string::npos);
        QVERIFY2(sent < kTotal / 4, std::to_string(sent).c_str()); // refused early, not read to its end
        const long after = residentKiB(m_service->processId());
        QVERIFY2(after - before < 32 * 1024, (std::to_string(before) + " KiB, then " + std::to_string(after)).c_str());
        QVERIFY(stillAnswers());
    }

    void chunkedBodyWithinTheLimitIsRead()
    {
        RawConnection connection(m_port, nextAddress());
        const std::string body = json{{"email", uniqueEmail()}, {"password", "not it 1"}}.dump();
        std::stringstream chunks;
        chunks << std::hex << 5 << "\r\n"
               << body.substr(0, 5) << "\r\n"
               << body.size() - 5 << "\r\n"
               << body.substr(5) << "\r\n0\r\n\r\n";
        QVERIFY(connection.send(head("POST /auth/v1/token?grant_type=password HTTP/1.1",
                                     "Transfer-Encoding: chunked\r\nConnection: close\r\n") +
                                chunks.str()));
        const std::string answer = connection.receive(std::chrono::seconds(5));
        QCOMPARE(statusLine(answer), std::string("HTTP/1.1 400 Bad Request"));
        QVERIFY(answer.find("invalid_credentials") != std::string::npos);
    }

    // A compressed body could inflate past any limit: refused before any of it is read.
    void compressedBodyIsRefused()
    {
        const QByteArray inflated(64 * 1024 * 1024, ' ');
        const QByteArray deflated = qCompress(inflated, 9).mid(4); // a zlib stream, as "deflate" sends it
        const long before = residentKiB(m_service->processId());
        RawConnection connection(m_port, nextAddress());
        QVERIFY(connection.send(head("POST /auth/v1/signup HTTP/1.1", "Content-Encoding: deflate\r\nContent-Length: " +
                                                                          std::to_string(deflated.size()) + "\r\n") +
                                deflated.toStdString()));
        const std::string answer = connection.receive(std::chrono::seconds(5));
        QCOMPARE(statusLine(answer), std::string("HTTP/1.1 415 Unsupported Media Type"));
        QVERIFY(residentKiB(m_service->processId()) - before < 32 * 1024);
        QVERIFY(stillAnswers());
    }

    // Clients that send their request a line at a time held every thread of the service (the time
    // limit was per read): 1,030 of them kept every other request waiting for 45 s. Now a request
    // must arrive whole within the request timeout, and one address holds only so many connections.
    void slowClientsDoNotHoldTheService()
    {
        const std::string slowAddress = nextAddress();
        std::vector<std::unique_ptr<RawConnection>> slow;
        for (int i = 0; i < 300; ++i) {
            slow.push_back(std::make_unique<RawConnection>(m_port, slowAddress));
            QVERIFY(slow.back()->connected());
            slow.back()->send("POST /auth/v1/token?grant_type=password HTTP/1.1\r\n");
        }
        std::atomic<bool> stop{false};
        std::thread trickle([&] {
            for (int line = 0; !stop; ++line) {
                for (auto& connection : slow)
                    if (!connection->closed() && !connection->answered())
                        connection->send("X-Slow-" + std::to_string(line) + ": 1\r\n");
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
            }
        });
        auto stopTrickle = qScopeGuard([&] {
            stop = true;
            trickle.join();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));

        // Everyone else is answered at once, the slow clients' neighbours on their own address too
        // once those are cut off.
        const auto started = Clock::now();
        const auto normal = client().get("/local/v1/confirmed");
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        QCOMPARE(normal.status, 200);
        QVERIFY2(took < std::chrono::milliseconds(1500), (std::to_string(took.count()) + " ms").c_str());

        std::this_thread::sleep_for(std::chrono::seconds(kRequestTimeoutSeconds + 1));
        stopTrickle.dismiss();
        stop = true;
        trickle.join();
        int refused = 0, timedOut = 0;
        for (auto& connection : slow) {
            const std::string status = statusLine(connection->receive(std::chrono::milliseconds(50)));
            if (status == "HTTP/1.1 429 Too Many Requests")
                ++refused;
            else if (status == "HTTP/1.1 408 Request Timeout")
                ++timedOut;
        }
        QCOMPARE(refused + timedOut, 300);
        QVERIFY2(timedOut <= kConnectionsPerAddress, std::to_string(timedOut).c_str());
        QVERIFY(stillAnswers());
    }

    // Each kind of request has a bucket per client address and one per e-mail address: a burst of
    // kRateLimit, then 429 over_request_rate_limit until the bucket fills again.
    void requestsAreRateLimited_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status"); // of a request let through
        QTest::newRow("sign-in") << "/auth/v1/token?grant_type=password"
                                 << R"({"email": "%1", "password": "not it 1"})" << 400;
        QTest::newRow("sign-up") << "/auth/v1/signup"
                                 << R"({"email": "%1", "password": "secret12"})" << 200;
        QTest::newRow("recovery") << "/auth/v1/recover"
                                  << R"({"email": "%1"})" << 200;
        QTest::newRow("verification") << "/auth/v1/verify"
                                      << R"({"type": "recovery", "email": "%1", "token": "000000"})" << 403;
    }
    void requestsAreRateLimited()
    {
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(int, status);
        const auto request = [&](ServiceClient& caller, const std::string& email) {
            return caller.post(path.toStdString(), body.arg(QString::fromStdString(email)).toStdString());
        };
        const auto refusedAsLimited = [](const Reply& reply) {
            return reply.status == 429 && reply.json()["code"] == "over_request_rate_limit" &&
                   reply.json()["msg"] == "Request rate limit reached" &&
                   reply.header("X-Supabase-Api-Version") == "2024-01-01";
        };

        // One client address, a new e-mail address each time.
        auto caller = client();
        for (int i = 0; i < kRateLimit; ++i)
            QCOMPARE(request(caller, uniqueEmail()).status, status);
        QVERIFY(refusedAsLimited(request(caller, uniqueEmail())));
        // ... until its bucket has filled by one.
        std::this_thread::sleep_for(std::chrono::milliseconds(kRateLimitWindowSeconds * 1000 / kRateLimit + 300));
        QCOMPARE(request(caller, uniqueEmail()).status, status);
        QVERIFY(refusedAsLimited(request(caller, uniqueEmail())));

        // One e-mail address, a new client address each time (an existing account, so that sign-up
        // sends no mail).
        const std::string email = signUpAndSignIn().email;
        for (int i = 0; i < kRateLimit; ++i) {
            auto other = client();
            QCOMPARE(request(other, email).status, status);
        }
        auto last = client();
        QVERIFY(refusedAsLimited(request(last, email)));
    }

    // An address with an account spends the sign-up limit as a new one does.
    void signUpOfAnExistingAddressIsLimitedAlike()
    {
        const std::string existing = signUpAndSignIn().email;
        auto caller = client();
        const auto signUp = [&caller](const std::string& email) {
            return caller.post("/auth/v1/signup", json{{"email", email}, {"password", "secret12"}}.dump());
        };
        QCOMPARE(signUp(existing).status, 200);
        QCOMPARE(signUp(uniqueEmail()).status, 200);
        QCOMPARE(signUp(existing).status, 200);
        QCOMPARE(signUp(existing).status, 429);
        QCOMPARE(signUp(uniqueEmail()).status, 429);
    }
};

QTEST_GUILESS_MAIN(LiveTestHostileCallers)
#include "live_test_hostile_callers.moc"
