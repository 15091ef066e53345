#pragma once

#include <stdexcept>
#include <string>

// The back end could not be reached or the connection broke off: a refused or reset socket, an
// unknown host, a timed-out transfer.
class ConnectionError : public std::runtime_error {
public:
    explicit ConnectionError(const std::string& what)
        : std::runtime_error(what)
    {
    }
};
