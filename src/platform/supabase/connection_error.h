#pragma once

#include <stdexcept>
#include <string>

// The back end could not be reached or the connection broke off: a refused or reset socket, an
// unknown host, a timed-out transfer.
class ConnectionError : public std::runtime_error {
public:
    // Whether the request may have reached the back end: a connection refused, or a host not
    // found, never carried it; one that broke off after it was sent may have been answered by a
    // back end that did the work, only the answer was lost.
    enum class Delivery { notSent, mayHaveArrived };

    explicit ConnectionError(const std::string& what, Delivery delivery = Delivery::mayHaveArrived)
        : std::runtime_error(what)
        , m_delivery(delivery)
    {
    }

    Delivery delivery() const { return m_delivery; }
    bool mayHaveArrived() const { return m_delivery == Delivery::mayHaveArrived; }

private:
    Delivery m_delivery;
};
