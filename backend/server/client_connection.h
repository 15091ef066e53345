#pragma once

#include "http.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <string>

namespace ulmora::backend {

// One client's connection as the service reads its requests. Each request must arrive whole, its
// head and then its body, before its deadline, and within the size limits of each: cpp-httplib
// alone gives every read its own timeout (so a client sending a line every few seconds held its
// thread for ever), and reads a chunked or compressed body whole into memory however large.
// A read past a limit or the deadline fails, which cpp-httplib answers as a bad request;
// `refusal()` tells the service's answers what to say instead.
class ClientConnection : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        std::size_t headBytes = 64 * 1024;   // request line and header lines
        std::size_t bodyBytes = 1024 * 1024; // the body as sent (chunk framing included)
        std::chrono::milliseconds requestTimeout{10000};
        std::chrono::milliseconds writeTimeout{5000}; // each write of the answer
    };

    enum class Refusal {
        none,
        headTooLarge,    // 431
        bodyTooLarge,    // 413
        encodingRefused, // 415: a compressed body would grow past any limit as it is inflated
        timedOut,        // 408
    };

    ClientConnection(int socket, Limits limits);
    ~ClientConnection() override; // closes the socket
    static std::string peerAddress(int socket);
    ClientConnection(const ClientConnection&) = delete;
    ClientConnection& operator=(const ClientConnection&) = delete;

    // Waits up to `idle` for the next request to begin (its first byte); false when none begins
    // or the client closed. The request's deadline runs from its first byte.
    bool awaitRequest(std::chrono::milliseconds idle);
    // The request's head has been read: sets what may be read of its body.
    void headRead(const httplib::Request& request);

    Refusal refusal() const { return m_refusal; }
    // Whether another request may follow on this connection: nothing was refused, and exactly the
    // body the last request declared was read (a chunked body's end is not tracked: never).
    bool reusable() const;

    // httplib::Stream
    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, std::size_t size) override;
    ssize_t write(const char* ptr, std::size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return m_socket; }

private:
    enum class Phase { idle, head, body };
    enum class Body { none, length, chunked };

    ssize_t refuse(Refusal why);
    bool fill(); // false on a timeout (refused) or when the client closed
    int millisecondsLeft() const;

    const int m_socket;
    const Limits m_limits;
    std::array<char, 16 * 1024> m_buffer{};
    std::size_t m_begin = 0; // unread bytes of m_buffer: [m_begin, m_end)
    std::size_t m_end = 0;
    bool m_peerClosed = false;

    Phase m_phase = Phase::idle;
    Body m_body = Body::none;
    Clock::time_point m_deadline;
    std::size_t m_read = 0;              // of the head or the body, as the phase is
    std::size_t m_allowed = 0;           // of the body
    std::size_t m_declared = 0;          // Content-Length
    Refusal m_exhausted = Refusal::none; // what a read of the body past m_allowed is
    Refusal m_refusal = Refusal::none;
};

} // namespace ulmora::backend
