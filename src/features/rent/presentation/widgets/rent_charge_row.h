#pragma once

#include "platform/clock/clock.h"
#include "production/entities/rent_charge.h"

#include <QDateTime>
#include <QWidget>

class AppStatusBadge;
class QLabel;

// One rent charge of the tenancy rent page: the due date and what is still outstanding ("Fully
// paid" when nothing), the charge's amount and the badge of its status at `now`. "Fully paid"
// follows the allocations and the badge the stored status, so the two can differ. Not tappable.
class RentChargeRow : public QWidget {
    Q_OBJECT
public:
    RentChargeRow(const RentCharge& charge, qint64 outstandingMinorUnits, const QDateTime& now = Clock::now(),
                  QWidget* parent = nullptr);

    QString dueDateText() const;
    QString outstandingText() const;
    QString amountText() const;
    AppStatusBadge* badge() const { return m_badge; }

private:
    QLabel* m_dueDate;
    QLabel* m_outstanding;
    QLabel* m_amount;
    AppStatusBadge* m_badge;
};
