#pragma once

#include "core/widgets/pressable_row.h"
#include "production/entities/rental_unit.h"

#include <functional>

class AppStatusBadge;
class ElidedLabel;
class PopupMenuButton;
class QLabel;

// What a unit's row and its menu do.
struct UnitRowActions {
    std::function<void()> tap;
    std::function<void()> edit;
    std::function<void()> utilities;
    std::function<void()> meterReading;
    std::function<void()> securityDeposit;
    std::function<void()> archive;
};

// One unit in the units list: its label over its property (when shown) and tenant, its listed rent
// a month and its occupancy badge, and a menu of what can be done with it. The whole row is
// tappable.
class UnitRow : public PressableRow {
    Q_OBJECT
public:
    UnitRow(const RentalUnit& unit, bool showProperty, UnitRowActions actions, QWidget* parent = nullptr);

    const RentalUnit& unit() const { return m_unit; }
    ElidedLabel* labelText() const { return m_label; }
    ElidedLabel* detailText() const { return m_detail; }
    QLabel* rentText() const { return m_rent; }
    AppStatusBadge* badge() const { return m_badge; }
    PopupMenuButton* menuButton() const { return m_menu; }

private:
    RentalUnit m_unit;
    UnitRowActions m_actions;
    ElidedLabel* m_label;
    ElidedLabel* m_detail;
    QLabel* m_rent;
    AppStatusBadge* m_badge;
    PopupMenuButton* m_menu;
};
