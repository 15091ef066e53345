#pragma once

#include <QString>

#include <exception>

// A failure that knows more than the sentence it shows the user: what caused it (the back end's code
// and message, the connection's error), for the log. A repository's failure is one.
class TracedFailure {
public:
    virtual ~TracedFailure() = default;
    virtual QString cause() const = 0;

protected:
    TracedFailure() = default;
    TracedFailure(const TracedFailure&) = default;
    TracedFailure& operator=(const TracedFailure&) = default;
};

// What a caught failure was, in one line for the log: its text and, for a TracedFailure, its cause.
QString describeFailure(const std::exception_ptr& error);

// Logs (category ulmora.failures) what a catch block caught, and where:
//     } catch (...) {
//         logCaught("loading the tenant credits");
//         ...
void logCaught(const char* where, const std::exception_ptr& error = std::current_exception());

// Logs a caught failure with the sentence the page showed for it.
void logShownFailure(const QString& shown, const std::exception_ptr& error);
