#pragma once

#include "platform/ui/app_dialog.h"
#include "platform/ui/completer.h"
#include "production/entities/property.h"
#include "production/entities/rental_unit.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>
#include <optional>

class AppDropdown;
class AppTextField;
class FormErrorLabel;
class QLabel;

// What the unit dialog hands its opener: the unit's property, its label and its listed monthly rent
// in whole rupees.
struct UnitFormInput {
    QString propertyId;
    QString label;
    qint64 monthlyRent = 0;
};

// Saves the unit and returns it as stored; throws UnitFailure with the sentence to show.
using UnitFormSubmit = std::function<QCoro::Task<RentalUnit>(UnitFormInput input)>;

// "Add unit" to a property, or "Edit unit" (its label and listed rent; a unit never changes
// property). Closes with the saved unit.
class UnitFormDialog : public AppDialog {
    Q_OBJECT
public:
    UnitFormDialog(UnitFormSubmit onSubmit, QList<Property> properties,
                   std::optional<RentalUnit> existing = std::nullopt,
                   std::optional<Property> lockedProperty = std::nullopt, QWidget* parent = nullptr);

    // Shows the dialog over `context`; the saved unit, or nothing when it was cancelled.
    static Completer<RentalUnit> show(QWidget* context, UnitFormSubmit onSubmit, QList<Property> properties,
                                      std::optional<RentalUnit> existing = std::nullopt,
                                      std::optional<Property> lockedProperty = std::nullopt);

    bool isEdit() const { return m_existing.has_value(); }
    bool showsPropertyPicker() const { return !m_existing && !m_lockedProperty; }

    // Nothing while the picker is shown and no property is chosen.
    std::optional<QString> selectedPropertyId() const;

    AppDropdown* propertyBox() const { return m_propertyBox; }
    QLabel* propertyName() const { return m_propertyName; }
    AppTextField* labelField() const { return m_label; }
    AppTextField* rentField() const { return m_rent; }
    FormErrorLabel* formError() const { return m_formError; }

    ScopedTask<> submit();

    static constexpr const char* kLabelError = "Enter a unit name or number";
    static constexpr const char* kRentError = "Enter a valid monthly rent";
    static constexpr const char* kPropertyError = "Choose a property";
    static constexpr const char* kSaveFailedMessage = "Something went wrong saving this unit. Please try again.";

private:
    void onSubmittingChanged(bool submitting);

    UnitFormSubmit m_onSubmit;
    QList<Property> m_properties;
    std::optional<RentalUnit> m_existing;
    std::optional<Property> m_lockedProperty;

    FormErrorLabel* m_formError;
    AppDropdown* m_propertyBox = nullptr;
    QLabel* m_propertyName = nullptr;
    AppTextField* m_label;
    AppTextField* m_rent;
};
