#pragma once

#include "platform/ui/app_dialog.h"
#include "platform/ui/completer.h"
#include "production/entities/property.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class AppTextField;
class FormErrorLabel;
class SegmentedControl;

// What the property form hands to its submit callback.
struct PropertyFormValues {
    QString name; // trimmed, never empty
    PropertyType type = PropertyType::residential;
    std::optional<QString> location; // exactly as typed
};

// Adds a property or edits one. The dialog validates the name, calls back, shows the failure that
// the callback raises and closes with the saved property; it calls no repository itself.
class PropertyFormDialog : public AppDialog {
    Q_OBJECT
public:
    // Saves the values; throws PropertyFailure with the sentence to show.
    using Submit = std::function<QCoro::Task<Property>(PropertyFormValues values)>;

    explicit PropertyFormDialog(Submit onSubmit, std::optional<Property> existing = std::nullopt,
                                QWidget* parent = nullptr);

    // Opens the dialog over the window of `context`; completes with the saved property, or with
    // nothing when it was cancelled or dismissed.
    static Completer<Property> show(QWidget* context, Submit onSubmit, std::optional<Property> existing = std::nullopt);

    bool isEdit() const { return m_existing.has_value(); }

    AppTextField* nameField() const { return m_name; }
    AppTextField* locationField() const { return m_location; }
    SegmentedControl* typeSelector() const { return m_typeSelector; }
    AppButton* submitButton() const { return m_submitButton; }
    QString serverError() const;
    PropertyType type() const { return m_type; }

    static constexpr const char* kNameRequired = "Enter a property name";
    static constexpr const char* kSaveFailed = "Something went wrong saving this property. Please try again.";

private:
    ScopedTask<> submit();

    Submit m_submit;
    std::optional<Property> m_existing;
    PropertyType m_type;
    AppTextField* m_name;
    SegmentedControl* m_typeSelector;
    AppTextField* m_location;
    AppButton* m_submitButton;
    FormErrorLabel* m_formError;
};
