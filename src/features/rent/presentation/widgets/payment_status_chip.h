#pragma once

#include <QLabel>

// The chip of a payment's settlement: "PAID ✓" in green on pale green when nothing of the charges
// it paid remains due, else "PARTIAL" in amber on pale amber.
class PaymentStatusChip : public QLabel {
    Q_OBJECT
public:
    explicit PaymentStatusChip(qint64 remainingDueMinorUnits, QWidget* parent = nullptr);

    bool isPaid() const { return m_paid; }

private:
    bool m_paid;
};
