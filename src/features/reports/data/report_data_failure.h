#pragma once

#include <QString>

#include <stdexcept>

// The stored payments and allocations do not add up; the report stops and the message is shown as it is.
class ReportDataFailure : public std::runtime_error {
public:
    explicit ReportDataFailure(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString& message() const { return m_message; }

    static const ReportDataFailure& missingRentCharge();
    static const ReportDataFailure& allocationsExceedPayment();
    static const ReportDataFailure& rowsDoNotReconcile();

private:
    QString m_message;
};
