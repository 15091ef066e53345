/*
 * Reads one client's requests from a socket under a deadline and size limits, as the stream
 * cpp-httplib parses from. awaitRequest starts a request and its deadline, read serves the head,
 * headRead switches the counters to the body, and reusable tells whether the cycle may begin
 * again. Input passes through one buffer, which may already hold the start of the next request.
 * The first limit passed is recorded as a refusal, and reads fail from then until the next
 * awaitRequest.
 */
#include "client_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ulmora::backend {

namespace {

// After an answer to a request that was not read to its end (refused, or its body left unread),
// what the client still sends is read and dropped for a moment before the connection is closed:
// closed at once with input unread, the connection would be reset, and the reset can reach the
// client before it has read the answer.
constexpr auto kLingerTime = std::chrono::seconds(1);
// A second bound beside the time, for a client that sends fast: draining stops at whichever is
// reached first.
constexpr std::size_t kLingerBytes = 16 * 1024 * 1024;

// Returns 1 when the socket is ready, 0 on a timeout and -1 on an error. A hang-up also counts as
// ready, and the recv that follows reports it.
int waitFor(int socket, short events, int milliseconds)
{
    pollfd ready{socket, events, 0};
    for (;;) {
        // poll takes a negative timeout as no limit, so a time already past is raised to 0.
        const int result = ::poll(&ready, 1, std::max(milliseconds, 0));
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

// An address of another family gives an empty `ip` and leaves `port` as it was.
void addressOf(const sockaddr_storage& address, std::string& ip, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
        port = ntohs(in.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
        port = ntohs(in6.sin6_port);
    }
    ip = text;
}

} // namespace

ClientConnection::ClientConnection(int socket, Limits limits)
    : m_socket(socket)
    , m_limits(limits)
{
}

// The sending side is shut first, so the client sees the end of the answer while its remaining
// input is still being drained.
ClientConnection::~ClientConnection()
{
    ::shutdown(m_socket, SHUT_WR);
    char drop[4096];
    if (m_phase != Phase::idle && !reusable()) {
        const auto until = Clock::now() + kLingerTime;
        for (std::size_t dropped = 0; dropped < kLingerBytes;) {
            // Worked out anew each round, so a client sending in small pieces cannot stretch the
            // time: 400 ms in, the next wait is at most 600 ms.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0 || waitFor(m_socket, POLLIN, static_cast<int>(left)) != 1)
                break;
            const ssize_t n = ::recv(m_socket, drop, sizeof drop, 0);
            if (n <= 0)
                break;
            dropped += static_cast<std::size_t>(n);
        }
    } else {
        // Nothing more is expected here, so only what has already arrived is dropped, without
        // waiting.
        while (::recv(m_socket, drop, sizeof drop, MSG_DONTWAIT) > 0) {
        }
    }
    ::close(m_socket);
}

// Static because the address is needed before a ClientConnection exists. It is empty when the peer
// cannot be determined.
std::string ClientConnection::peerAddress(int socket)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    std::string ip;
    int port = 0;
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        addressOf(address, ip, port);
    return ip;
}

bool ClientConnection::awaitRequest(std::chrono::milliseconds idle)
{
    m_phase = Phase::idle;
    m_body = Body::none;
    m_read = m_allowed = m_declared = 0;
    m_exhausted = m_refusal = Refusal::none;
    // Bytes left in the buffer are the start of a request sent early; waiting on the socket for
    // them could time out although they are here.
    if (m_begin == m_end) {
        if (m_peerClosed || waitFor(m_socket, POLLIN, static_cast<int>(idle.count())) != 1)
            return false;
        const ssize_t n = ::recv(m_socket, m_buffer.data(), m_buffer.size(), 0);
        if (n <= 0) {
            m_peerClosed = true;
            return false;
        }
        m_begin = 0;
        m_end = static_cast<std::size_t>(n);
    }
    m_phase = Phase::head;
    // Set once per request: headRead does not renew it, so a slow head leaves less time for the
    // body.
    m_deadline = Clock::now() + m_limits.requestTimeout;
    return true;
}

void ClientConnection::headRead(const httplib::Request& request)
{
    m_phase = Phase::body;
    // m_read counted the head until now. Bytes of the body that arrived with the head stay in the
    // buffer and are counted as read() hands them out.
    m_read = 0;
    // The same tests as cpp-httplib's, which then reads the body it finds so.
    if (::strcasecmp(request.get_header_value("Transfer-Encoding").c_str(), "chunked") == 0) {
        m_body = Body::chunked;
        // Chunked bodies declare no size, so they get the whole allowance.
        m_allowed = m_limits.bodyBytes;
        m_exhausted = Refusal::bodyTooLarge;
    } else if (request.has_header("Content-Length")) {
        m_body = Body::length;
        m_declared = std::strtoull(request.get_header_value("Content-Length").c_str(), nullptr, 10);
        // With a limit of 1048576, a declared 2000000 allows 0 bytes: the first read is refused
        // before any of the body is taken.
        m_allowed = m_declared <= m_limits.bodyBytes ? m_declared : 0;
        m_exhausted = Refusal::bodyTooLarge;
    }
    const std::string encoding = request.get_header_value("Content-Encoding");
    if (!encoding.empty() && ::strcasecmp(encoding.c_str(), "identity") != 0) {
        m_allowed = 0;
        m_exhausted = Refusal::encodingRefused;
    }
}

bool ClientConnection::reusable() const
{
    if (m_refusal != Refusal::none || m_peerClosed)
        return false;
    switch (m_body) {
    case Body::none:
        return true;
    case Body::length:
        // If 500 bytes were declared and 200 read, the other 300 would be parsed as the next
        // request.
        return m_read == m_declared;
    case Body::chunked:
        return false;
    }
    return false;
}

// Returns the failure value of read(), so a caller can record the reason and fail in one
// statement.
ssize_t ClientConnection::refuse(Refusal why)
{
    m_refusal = why;
    return -1;
}

int ClientConnection::millisecondsLeft() const
{
    // The cast drops fractions, so less than a millisecond left counts as none.
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(
        std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now()).count(), 0));
}

bool ClientConnection::fill()
{
    // Overwrites the buffer from its start, so it may be called only when no unread bytes remain.
    // Errors of poll or recv are treated like a close by the client.
    const int left = millisecondsLeft();
    const int ready = left > 0 ? waitFor(m_socket, POLLIN, left) : 0;
    if (ready == 0) {
        refuse(Refusal::timedOut);
        return false;
    }
    const ssize_t n = ready > 0 ? ::recv(m_socket, m_buffer.data(), m_buffer.size(), 0) : -1;
    if (n <= 0) {
        m_peerClosed = true;
        return false;
    }
    m_begin = 0;
    m_end = static_cast<std::size_t>(n);
    return true;
}

ssize_t ClientConnection::read(char* ptr, std::size_t size)
{
    if (m_refusal != Refusal::none)
        return -1;
    std::size_t left = 0;
    if (m_phase == Phase::body) {
        left = m_allowed - m_read;
        // A request without a body sees a normal end of input, even where its Content-Encoding
        // would be refused. With a body, reading past the allowance is the refusal headRead
        // prepared.
        if (left == 0)
            return m_body == Body::none ? 0 : refuse(m_exhausted);
    } else {
        if (m_read >= m_limits.headBytes)
            return refuse(Refusal::headTooLarge);
        left = m_limits.headBytes - m_read;
    }
    // A timeout fails with -1, while a client that closed gives 0, the usual end of a stream.
    if (m_begin == m_end && !fill())
        return m_refusal != Refusal::none ? -1 : 0;
    // With 300 bytes buffered and 100 left of the body, at most 100 are handed out; the other 200
    // stay for the next request.
    const std::size_t n = std::min({size, m_end - m_begin, left});
    std::memcpy(ptr, m_buffer.data() + m_begin, n);
    m_begin += n;
    m_read += n;
    return static_cast<ssize_t>(n);
}

bool ClientConnection::is_readable() const
{
    // Buffered bytes count as readable even when the socket itself has nothing new.
    return m_begin < m_end || (m_refusal == Refusal::none && waitFor(m_socket, POLLIN, millisecondsLeft()) == 1);
}

bool ClientConnection::is_writable() const
{
    return waitFor(m_socket, POLLOUT, static_cast<int>(m_limits.writeTimeout.count())) == 1;
}

ssize_t ClientConnection::write(const char* ptr, std::size_t size)
{
    if (!is_writable())
        return -1;
    // MSG_NOSIGNAL makes a closed peer an error return; without it, SIGPIPE would by default end
    // the process.
    return ::send(m_socket, ptr, size, MSG_NOSIGNAL);
}

void ClientConnection::get_remote_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        addressOf(address, ip, port);
}

void ClientConnection::get_local_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        addressOf(address, ip, port);
}

} // namespace ulmora::backend
