/*
 * Keeps a count per client address under a mutex: admit raises it and hands out a ticket, whose
 * destructor lowers it again.
 */
#include "connection_admission.h"

#include <utility>

namespace ulmora::backend {

ConnectionAdmission::ConnectionAdmission(std::size_t perAddress)
    : m_perAddress(perAddress)
{
}

ConnectionAdmission::Ticket::Ticket(ConnectionAdmission& admission, std::string address)
    : m_admission(&admission)
    , m_address(std::move(address))
{
}

// The moved-from ticket loses its pointer, so one admission is released once.
ConnectionAdmission::Ticket::Ticket(Ticket&& other) noexcept
    : m_admission(std::exchange(other.m_admission, nullptr))
    , m_address(std::move(other.m_address))
{
}

ConnectionAdmission::Ticket::~Ticket()
{
    if (m_admission)
        m_admission->release(m_address);
}

std::optional<ConnectionAdmission::Ticket> ConnectionAdmission::admit(const std::string& address)
{
    std::lock_guard lock(m_mutex);
    std::size_t& open = m_open[address];
    if (open >= m_perAddress)
        return std::nullopt;
    ++open;
    // Built in place while the lock is held; release takes the same mutex, so no live ticket may
    // be destroyed here.
    return std::optional<Ticket>(std::in_place, *this, address);
}

void ConnectionAdmission::release(const std::string& address)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_open.find(address);
    // Erasing at 0 keeps the map from growing with addresses long gone.
    if (it != m_open.end() && --it->second == 0)
        m_open.erase(it);
}

} // namespace ulmora::backend
