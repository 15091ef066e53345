#pragma once

#include "core/widgets/pressable_row.h"
#include "features/rent/domain/tenancy_rent_breakdown.h"

#include <functional>

class AppStatusBadge;
class QLabel;

// One tenant of the rent overview: name and "property • unit" at the start; the outstanding balance
// and the badge of the worst status ("No charges yet" without charges) at the end; a chevron. The
// whole row runs the tap action when pressed.
class RentTenancyRow : public PressableRow {
    Q_OBJECT
public:
    RentTenancyRow(const TenancyRentBreakdown& breakdown, std::function<void()> tap, QWidget* parent = nullptr);

    QString nameText() const;
    QString placeText() const;
    QString balanceText() const;
    // Nothing when the breakdown has no worst status.
    AppStatusBadge* badge() const { return m_badge; }
    QString noChargesText() const;

    // What a press does (tests call it too).
    void tap() { press(); }

private:
    QLabel* m_name;
    QLabel* m_place;
    QLabel* m_balance;
    AppStatusBadge* m_badge = nullptr;
    QLabel* m_noCharges = nullptr;
};
