#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace ulmora::backend {

// Counts the open connections of each client address and admits at most `perAddress` of them at
// once, so that one caller holding connections open cannot take every thread of the service.
class ConnectionAdmission {
public:
    explicit ConnectionAdmission(std::size_t perAddress);

    // An admitted connection, counted until this goes.
    class Ticket {
    public:
        Ticket(ConnectionAdmission& admission, std::string address);
        ~Ticket();
        Ticket(Ticket&& other) noexcept;
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        Ticket& operator=(Ticket&&) = delete;

    private:
        ConnectionAdmission* m_admission;
        std::string m_address;
    };

    // None when `address` already has `perAddress` connections open.
    std::optional<Ticket> admit(const std::string& address);

private:
    void release(const std::string& address);

    const std::size_t m_perAddress;
    std::mutex m_mutex;
    std::map<std::string, std::size_t> m_open;
};

} // namespace ulmora::backend
