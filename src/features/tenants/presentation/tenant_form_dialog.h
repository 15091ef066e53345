#pragma once

#include "platform/ui/app_dialog.h"
#include "platform/ui/completer.h"
#include "production/entities/tenant.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class AppTextField;
class FormErrorLabel;

// What the tenant form hands to its submit callback.
struct TenantFormValues {
    QString fullName;             // trimmed, never empty
    std::optional<QString> phone; // trimmed; absent when blank
};

// Adds a tenant or edits one; also opened by the tenancy start dialog to add a tenant on the spot.
// It validates the name, calls back, shows the failure that the callback raises and closes with
// the saved tenant; it calls no repository itself.
class TenantFormDialog : public AppDialog {
    Q_OBJECT
public:
    // Saves the values; throws TenantFailure with the sentence to show.
    using Submit = std::function<QCoro::Task<Tenant>(TenantFormValues values)>;

    explicit TenantFormDialog(Submit onSubmit, std::optional<Tenant> existing = std::nullopt,
                              QWidget* parent = nullptr);

    // Opens the dialog over the window of `context`; completes with the saved tenant, or with
    // nothing when it was cancelled or dismissed.
    static Completer<Tenant> show(QWidget* context, Submit onSubmit, std::optional<Tenant> existing = std::nullopt);

    bool isEdit() const { return m_existing.has_value(); }

    AppTextField* nameField() const { return m_name; }
    AppTextField* phoneField() const { return m_phone; }
    AppButton* submitButton() const { return m_submitButton; }
    QString serverError() const;

    static constexpr const char* kNameRequired = "Enter the tenant's name";
    static constexpr const char* kSaveFailed = "Something went wrong saving this tenant. Please try again.";

private:
    ScopedTask<> submit();

    Submit m_onSubmit;
    std::optional<Tenant> m_existing;
    AppTextField* m_name;
    AppTextField* m_phone;
    AppButton* m_submitButton;
    FormErrorLabel* m_formError;
};
