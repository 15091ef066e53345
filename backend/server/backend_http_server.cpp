/*
 * Wires the database pool, the services and cpp-httplib's server together and gives failures one
 * JSON shape. A connection is first counted against its client address, then read through a
 * ClientConnection by one thread, request after request, until one of them leaves it unusable.
 * Handlers report failure by throwing: the exception handler turns that into an answer, and the
 * error handler then fills in what is still without a body. Both it and the connection loop ask
 * the ClientConnection what became of the read, the former through a thread-local pointer. bind()
 * must come before serve(), since it settles the port that the base URL and token issuer are built
 * from.
 */
#include "backend_http_server.h"

#include "api_error.h"
#include "client_connection.h"
#include "connection_admission.h"
#include "connection_thread_pool.h"
#include "crypto.h"
#include "nul_characters.h"

#include <chrono>
#include <cstdio>
#include <sys/socket.h>

namespace ulmora::backend {

namespace {

bool isAuthPath(const std::string& path)
{
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "/auth/v1/token" passes, "/authors" does not.
    return path.rfind("/auth/", 0) == 0;
}

void sendError(const httplib::Request& req, httplib::Response& res, const ApiError& error)
{
    // The path decides the extra headers: auth paths carry the API version, and a 401 elsewhere
    // names the Bearer scheme the client should use.
    res.status = error.status();
    if (isAuthPath(req.path))
        res.set_header("X-Supabase-Api-Version", "2024-01-01");
    if (error.status() == 401 && !isAuthPath(req.path))
        res.set_header("WWW-Authenticate", "Bearer");
    res.set_content(error.body().dump(), "application/json; charset=utf-8");
}

// The connection the calling thread serves: each is served by one thread from its first request to
// its last, and the answers cpp-httplib makes to a refused read ask it why.
thread_local const ClientConnection* t_connection = nullptr;

// Sets the thread's connection pointer for one scope. The destructor clears it, because pool
// threads go on to other connections and the pointer must not outlive the object it names. Copying
// is off, as a copy's end would clear the pointer too early.
class Serving {
public:
    explicit Serving(const ClientConnection& connection) { t_connection = &connection; }
    ~Serving() { t_connection = nullptr; }
    Serving(const Serving&) = delete;
    Serving& operator=(const Serving&) = delete;
};

int statusOf(ClientConnection::Refusal refusal)
{
    switch (refusal) {
    case ClientConnection::Refusal::headTooLarge:
        return 431;
    case ClientConnection::Refusal::bodyTooLarge:
        return 413;
    case ClientConnection::Refusal::encodingRefused:
        return 415;
    case ClientConnection::Refusal::timedOut:
        return 408;
    // The caller asks only after a refusal, so `none` is listed to keep the switch complete and
    // falls to the plain 400.
    case ClientConnection::Refusal::none:
        break;
    }
    return 400;
}

// Auth paths and the data interface have different error bodies, so answers made outside the
// services choose the shape by path here.
ApiError errorFor(const httplib::Request& req, int status, const std::string& code, const std::string& message)
{
    return isAuthPath(req.path) ? ApiError::auth(status, code, message) : ApiError::rest(status, code, message);
}

// The answer to a handler that threw: its own error, 503 when the database is away, else 500.
void answerFailure(const httplib::Request& req, httplib::Response& res, std::exception_ptr ep)
{
    // Rethrowing lets the catch clauses sort the error by type. The first match wins, so
    // std::exception has to stay last or it would take errors meant for the clauses above.
    try {
        std::rethrow_exception(ep);
    } catch (const ApiError& error) {
        sendError(req, res, error);
    } catch (const PgUnavailable&) {
        sendError(req, res, errorFor(req, 503, "PGRST000", "Could not connect to the database"));
    } catch (const PgError& error) {
        // Only the primary message: details of database errors can quote the values of a row.
        std::fprintf(stderr, "%s %s failed: %s %s\n", req.method.c_str(), req.path.c_str(), error.sqlstate().c_str(),
                     error.what());
        // The client gets a general sentence; the SQLSTATE and the primary message go to the log
        // alone.
        sendError(req, res, errorFor(req, 500, "PGRST000", "The request could not be completed"));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s %s failed: %s\n", req.method.c_str(), req.path.c_str(), error.what());
        sendError(req, res, errorFor(req, 500, "PGRST000", "The request could not be completed"));
    }
}

} // namespace

// cpp-httplib's server with a deeper listen queue than its built-in one, so a burst of
// concurrent clients is not refused, and its connections read through ClientConnection: each
// request whole within its deadline and limits, and only so many connections of one client address
// at once (those beyond are answered 429 and closed at once).
class BackendHttpServer::Server : public httplib::Server {
public:
    explicit Server(const ServiceOptions& options)
        : m_admission(static_cast<std::size_t>(options.connectionsPerAddress))
    {
        m_limits.bodyBytes = options.maxBodyBytes;
        m_limits.requestTimeout = std::chrono::seconds(options.requestTimeoutSeconds);
        // Copied once from the base class, so a write timeout set on the server later would not
        // reach the connections. The keep-alive settings differ: the loop below reads them for
        // each connection.
        m_limits.writeTimeout = std::chrono::seconds(write_timeout_sec_);
    }
    // Calling listen() again on a listening socket changes its backlog. It needs the socket that
    // binding created, so bind() calls it after that.
    void deepenListenQueue() { ::listen(svr_sock_, SOMAXCONN); }

private:
    bool process_and_close_socket(socket_t sock) override
    {
        // The ticket is declared before the connection and so destroyed after it: the address
        // stays counted until the socket is closed, including the time the destructor spends
        // draining input.
        const auto ticket = m_admission.admit(ClientConnection::peerAddress(sock));
        ClientConnection connection(sock, m_limits);
        if (!ticket) {
            // No request has been awaited yet, so the connection is still idle and its destructor
            // drops what has arrived without waiting for more.
            refuse(connection);
            return false;
        }
        // Declared after the connection, so the thread's pointer is cleared before the connection
        // is destroyed.
        const Serving serving(connection);
        bool answered = true;
        // stop() invalidates the listening socket, which ends this loop after the request in
        // progress instead of after the client's last one.
        for (auto left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
            if (!connection.awaitRequest(std::chrono::seconds(keep_alive_timeout_sec_)))
                break;
            bool closed = false;
            // On the last permitted request `left == 1` asks cpp-httplib to announce the close.
            // The callback runs once the head is parsed and before the body is read, which is when
            // the body's limits must be set.
            answered = process_request(connection, left == 1, closed,
                                       [&connection](httplib::Request& req) { connection.headRead(req); });
            // Bytes of an unread body would be taken for the next request line, so a connection
            // that is not reusable ends here even if the answer was sent well.
            if (!answered || closed || !connection.reusable())
                break;
        }
        return answered;
    }

    static void refuse(ClientConnection& connection)
    {
        // The answer is written by hand because no request has been parsed: there is no path to
        // choose a shape by and no Response for cpp-httplib to send.
        const std::string body =
            ApiError::auth(429, "over_request_rate_limit", "Too many connections from this address are open")
                .body()
                .dump();
        const std::string answer = "HTTP/1.1 429 Too Many Requests\r\nContent-Type: application/json; "
                                   "charset=utf-8\r\nConnection: close\r\nContent-Length: " +
                                   std::to_string(body.size()) + "\r\n\r\n" + body;
        connection.write(answer.data(), answer.size());
    }

    ConnectionAdmission m_admission;
    ClientConnection::Limits m_limits;
};

// Members are built in the order the class declares them, and several keep references to earlier
// ones. m_options comes first, so later initialisers must read it and not the moved-from
// parameter. m_server comes last and is destroyed first, before the services its routes call.
BackendHttpServer::BackendHttpServer(ServiceOptions options, std::string jwtSecret, std::string mailboxToken)
    : m_options(std::move(options))
    , m_codec(std::move(jwtSecret))
    , m_mailboxToken(std::move(mailboxToken))
    , m_pool(m_options.databaseConnection, m_options.poolSize)
    , m_catalog(m_pool)
    , m_authenticator(m_codec, m_options.publishableKey)
    , m_mailbox(m_options.mailDirectory)
    , m_rest(m_pool, m_catalog, m_authenticator, m_options.maxRows)
    , m_auth(m_pool, m_codec, m_authenticator, m_mailbox, m_options)
    , m_server(std::make_unique<Server>(m_options))
{
    Server& server = *m_server;
    const auto ready = static_cast<std::size_t>(m_options.httpThreads);
    const auto limit = static_cast<std::size_t>(m_options.maxConnections);
    // cpp-httplib calls this when it starts listening and owns the queue it returns. The two sizes
    // are captured by value.
    server.new_task_queue = [ready, limit] { return new ConnectionThreadPool(ready, limit); };
    server.set_tcp_nodelay(true);
    // A connection serves at most 1000 requests and may sit idle for 5 seconds between two of
    // them.
    server.set_keep_alive_max_count(1000);
    server.set_keep_alive_timeout(5);
    server.set_payload_max_length(m_options.maxBodyBytes);

    // Before any route: a NUL in a query parameter would reach the database cut short.
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (!parametersHoldNul(req))
            return httplib::Server::HandlerResponse::Unhandled;
        // Returning Handled keeps the request from reaching a route.
        sendError(req, res, nulInParameters(isAuthPath(req.path)));
        return httplib::Server::HandlerResponse::Handled;
    });
    m_rest.registerRoutes(server);
    m_auth.registerRoutes(server);
    server.Get("/local/v1/mail", [this](const auto& req, auto& res) { readMail(req, res); });
    server.Get("/local/v1/confirmed", [](const auto& req, auto& res) { confirmedPage(req, res); });

    server.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        answerFailure(req, res, ep);
    });
    // Answers cpp-httplib gives on its own (no route, too large, bad request line) get our shape.
    server.set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
        // The connection loop will close after this answer, so the client is told not to send
        // another request on it.
        if (t_connection && !t_connection->reusable())
            res.set_header("Connection", "close");
        if (t_connection && t_connection->refusal() != ClientConnection::Refusal::none) {
            res.status = statusOf(t_connection->refusal()); // a read refused, answered as a bad request
            res.body.clear();
        }
        // cpp-httplib gives 416 when it cannot parse a Range header. The data interface gets a
        // chance to read that header its own way; if it declines, the general answer below is
        // used.
        if (res.status == 416) { // answered before routing, so the check above has not run
            if (parametersHoldNul(req)) {
                sendError(req, res, nulInParameters(false));
                return;
            }
            try {
                if (m_rest.answerRangeRead(req, res))
                    return;
            } catch (...) {
                // This call runs outside routing, so the exception handler does not cover it and
                // its errors are turned into an answer here.
                answerFailure(req, res, std::current_exception());
                return;
            }
        }
        // The error handler also runs for errors that already have an answer, such as those
        // sendError wrote. A body marks them, and they are left alone.
        if (!res.body.empty())
            return;
        const int status = res.status;
        std::string message = "The request could not be understood";
        if (status == 404)
            message = "No such endpoint";
        else if (status == 413)
            message = "The request body is larger than " + std::to_string(m_options.maxBodyBytes) + " bytes";
        else if (status == 408)
            message =
                "The request did not arrive within " + std::to_string(m_options.requestTimeoutSeconds) + " seconds";
        else if (status == 415)
            message = "The request body is compressed (Content-Encoding): send it as it is";
        else if (status == 431)
            message = "The request head is too large";
        else if (status == 414)
            message = "The request address is too long";
        else if (status == 405)
            message = "Method not allowed";
        sendError(req, res, errorFor(req, status, "PGRST000", message));
        res.status = status;
    });
    // Path and status only: query strings and headers can carry tokens, codes and addresses.
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::fprintf(stderr, "%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
    });
}

// Defined here because unique_ptr needs the complete Server type to delete it, and the header only
// declares that class.
BackendHttpServer::~BackendHttpServer() = default;

// Fails by throwing. A port of 0 lets the system choose, and cpp-httplib returns the choice; a
// failure of either kind of bind ends up as a value not above 0.
int BackendHttpServer::bind()
{
    int port = m_options.port;
    if (port == 0) {
        port = m_server->bind_to_any_port("127.0.0.1");
    } else if (!m_server->bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port <= 0)
        throw std::runtime_error("could not listen on 127.0.0.1");
    m_server->deepenListenQueue();
    const std::string baseUrl = "http://127.0.0.1:" + std::to_string(port);
    m_auth.setBaseUrl(baseUrl);
    m_codec.setIssuer(m_options.jwtIssuer.empty() ? baseUrl + "/auth/v1" : m_options.jwtIssuer);
    return port;
}

void BackendHttpServer::serve()
{
    m_server->listen_after_bind();
}

void BackendHttpServer::stop()
{
    m_server->stop();
}

// The mail holds recovery codes and confirmation links, and the publishable key is public: reading
// it also takes the mailbox token, a secret of the machine's owner (Authorization: Bearer <token>).
void BackendHttpServer::readMail(const httplib::Request& req, httplib::Response& res)
{
    m_authenticator.checkApiKey(req.get_header_value("apikey"), false);
    // Checked before the header: with no token configured, an empty bearer value would otherwise
    // be compared with an empty secret.
    if (m_mailboxToken.empty())
        throw ApiError::rest(403, "PGRST301", "The mailbox is shut: the service runs without a mailbox token");
    const std::string authorization = req.get_header_value("Authorization");
    const std::string scheme = "Bearer ";
    // The prefix test comes first, so substr runs only on a header long enough for it. The scheme
    // must match in case and with its single space.
    if (authorization.rfind(scheme, 0) != 0 ||
        !crypto::constantTimeEquals(authorization.substr(scheme.size()), m_mailboxToken))
        throw ApiError::rest(401, "PGRST301", "The mailbox needs the mailbox token", nullptr,
                             "Send the token of the mailbox-token file as Authorization: Bearer <token>.");
    // A missing parameter also reads as an empty string, so both cases get the 400.
    const std::string to = req.get_param_value("to");
    if (to.empty())
        throw ApiError::rest(400, "PGRST100", "The parameter `to` names the address to read");
    res.set_content(m_mailbox.messagesTo(to).dump(), "application/json; charset=utf-8");
}

void BackendHttpServer::confirmedPage(const httplib::Request&, httplib::Response& res)
{
    // Browsers do not send the part of an address after `#`, so the server cannot tell success
    // from failure here. It sends one page, and the script changes the text when the fragment
    // contains `error=`.
    res.set_content(R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Ulmora</title></head>
<body style="font-family: sans-serif; margin: 3em;">
<h1 id="title">Your email address is confirmed</h1>
<p id="text">Return to Ulmora and sign in.</p>
<script>
if (location.hash.indexOf("error=") >= 0) {
  document.getElementById("title").textContent = "This confirmation link is invalid or has expired";
  document.getElementById("text").textContent = "Create your account again in Ulmora to get a new link.";
}
</script>
</body></html>
)",
                    "text/html; charset=utf-8");
}

} // namespace ulmora::backend
