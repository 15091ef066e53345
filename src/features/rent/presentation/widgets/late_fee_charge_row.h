#pragma once

#include "production/entities/late_fee.h"

#include <QWidget>

#include <functional>

class AppStatusBadge;
class QLabel;
class QPushButton;

// One late fee of the tenancy rent page: its creation date and amount, or "Waived — no longer
// owed" with the "PAID" badge for a fee that carries an adjustment. An unpaid fee without an
// adjustment offers "Waive", which runs the waive action; a partly paid fee cannot be waived here.
class LateFeeChargeRow : public QWidget {
    Q_OBJECT
public:
    LateFeeChargeRow(const LateFeeCharge& fee, std::function<void()> waive, QWidget* parent = nullptr);

    QString dateText() const;
    QString amountText() const;
    AppStatusBadge* badge() const { return m_badge; }
    // Nothing when the fee cannot be waived from its row.
    QPushButton* waiveButton() const { return m_waive; }

private:
    QLabel* m_date;
    QLabel* m_amount;
    AppStatusBadge* m_badge;
    QPushButton* m_waive = nullptr;
    std::function<void()> m_waiveAction;
};
