#pragma once

#include "production/entities/utility.h"

#include <QWidget>

class AppStatusBadge;
class ElidedLabel;
class QLabel;

// One utility bill on a line: the period and the readings (or the kind of bill) at the left, the
// total in whole rupees and the payment status at the right.
class UtilityChargeRow : public QWidget {
    Q_OBJECT
public:
    explicit UtilityChargeRow(UtilityCharge charge, QWidget* parent = nullptr);

    const UtilityCharge& charge() const { return m_charge; }

    QString periodText() const;
    QString detailText() const;
    QString totalText() const;
    // Nothing when the bill has no status.
    AppStatusBadge* statusBadge() const { return m_badge; }

private:
    UtilityCharge m_charge;
    QLabel* m_period;
    ElidedLabel* m_detail;
    QLabel* m_total;
    AppStatusBadge* m_badge = nullptr;
};
