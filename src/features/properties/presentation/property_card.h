#pragma once

#include "core/widgets/app_card.h"
#include "features/properties/domain/property_rent_summary.h"
#include "production/entities/property.h"

#include <functional>

class AppButton;
class LinearProgress;
class PopupMenuButton;
class QLabel;

// One property of the properties page: its type, name and location, unit counts, this month's
// rent figures with the share collected, a menu with Edit and Archive, and "View Units". The card
// as a whole is not pressable.
class PropertyCard : public AppCard {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> viewUnits;
        std::function<void()> edit;
        std::function<void()> archive;
    };

    PropertyCard(const Property& property, const PropertyRentSummary& summary, Actions actions,
                 QWidget* parent = nullptr);

    const Property& property() const { return m_property; }

    // "Location • Residential"; " • Commercial" without a location.
    static QString detailLine(const Property& property);
    // Paise shown as whole rupees with the paise dropped.
    static QString rupees(qint64 minorUnits);

    PopupMenuButton* menuButton() const { return m_menu; }
    AppButton* viewUnitsButton() const { return m_viewUnits; }
    LinearProgress* progress() const { return m_progress; }

private:
    Property m_property;
    PopupMenuButton* m_menu;
    AppButton* m_viewUnits;
    LinearProgress* m_progress;
};
