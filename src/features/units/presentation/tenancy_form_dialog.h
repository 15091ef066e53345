#pragma once

#include "platform/ui/app_dialog.h"
#include "platform/ui/completer.h"
#include "production/entities/rental_unit.h"
#include "production/entities/tenant.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

class AppDropdown;
class AppTextField;
class DatePickerField;
class FormErrorLabel;
class QPushButton;

// What the start dialog hands its opener to start a tenancy.
struct TenancyStartInput {
    QString tenantId;
    QDateTime startDate; // only its calendar date is stored
    qint64 agreedRentMinorUnits = 0;
    std::optional<int> dueDay;
};

// Starts the tenancy; throws TenancyFailure with the sentence to show.
using TenancyStartSubmit = std::function<QCoro::Task<void>(TenancyStartInput input)>;
// Creates a tenant and returns it; throws TenantFailure with the sentence to show.
using NewTenantSubmit = std::function<QCoro::Task<Tenant>(QString fullName, std::optional<QString> phone)>;
// Opens the tenant dialog for a new tenant over `context`, passing its values to `submit`; gives the
// new tenant, or nothing when the dialog was cancelled.
using NewTenantDialogOpener =
    std::function<QCoro::Task<std::optional<Tenant>>(QWidget* context, NewTenantSubmit submit)>;

// "Start tenancy" on a vacant unit: a tenant (or one added on the spot), the start date, the agreed
// monthly rent in whole rupees and an optional rent due day. Closes with true once the opener's
// submit callback has started the tenancy.
class TenancyFormDialog : public AppDialog {
    Q_OBJECT
public:
    TenancyFormDialog(TenancyStartSubmit onSubmit, NewTenantSubmit onAddTenant, QList<Tenant> tenants, RentalUnit unit,
                      QWidget* parent = nullptr);

    // Shows the dialog over `context`; true when a tenancy was started, nothing otherwise.
    static Completer<bool> show(QWidget* context, TenancyStartSubmit onSubmit, NewTenantSubmit onAddTenant,
                                QList<Tenant> tenants, RentalUnit unit);

    // How "+ Add new tenant" opens the tenant dialog (the tenants' own dialog; tests put a stand-in).
    static NewTenantDialogOpener& newTenantDialog();

    QList<Tenant> tenants() const { return m_tenants; }
    std::optional<QString> selectedTenantId() const;
    QDateTime startDate() const { return m_startDate; }
    bool isAddingTenant() const { return m_addingTenant; }

    AppDropdown* tenantBox() const { return m_tenantBox; }
    DatePickerField* startDateField() const { return m_startField; }
    AppTextField* rentField() const { return m_rent; }
    AppTextField* dueDayField() const { return m_dueDay; }
    QPushButton* addTenantButton() const { return m_addTenantButton; }
    FormErrorLabel* formError() const { return m_formError; }

    ScopedTask<> submit();
    ScopedTask<> addTenantInline();

    static constexpr const char* kTenantError = "Please choose a tenant";
    static constexpr const char* kRentError = "Enter a valid monthly rent";
    static constexpr const char* kDueDayError = "Enter a day between 1 and 31";
    static constexpr const char* kStartFailedMessage = "Something went wrong starting this tenancy. Please try again.";

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onSubmittingChanged(bool submitting);
    void setAddingTenant(bool adding);

    TenancyStartSubmit m_onSubmit;
    NewTenantSubmit m_onAddTenant;
    QList<Tenant> m_tenants;
    RentalUnit m_unit;
    QDateTime m_startDate;
    bool m_addingTenant = false;

    FormErrorLabel* m_formError;
    AppDropdown* m_tenantBox;
    DatePickerField* m_startField;
    AppTextField* m_rent;
    AppTextField* m_dueDay;
    QPushButton* m_addTenantButton;
};
