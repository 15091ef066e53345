#include "features/units/presentation/tenancy_form_dialog.h"

#include "core/utils/number_input.h"
#include "core/widgets/app_dropdown.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/form_error_label.h"
#include "core/widgets/text_button.h"
#include "features/tenants/presentation/tenant_form_dialog.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/clock/clock.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/ui/show_overlay.h"
#include "platform/ui/submit_then_close.h"
#include "production/repositories/tenancy_failure.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QLabel* fieldCaption(const QString& text)
{
    auto* label = new QLabel(text);
    label->setProperty("role", "fieldCaption");
    return label;
}

} // namespace

TenancyFormDialog::TenancyFormDialog(TenancyStartSubmit onSubmit, NewTenantSubmit onAddTenant, QList<Tenant> tenants,
                                     RentalUnit unit, QWidget* parent)
    : AppDialog(QStringLiteral("Start tenancy"), 380, parent)
    , m_onSubmit(std::move(onSubmit))
    , m_onAddTenant(std::move(onAddTenant))
    , m_tenants(std::move(tenants))
    , m_unit(std::move(unit))
    , m_startDate(Clock::now())
    , m_formError(new FormErrorLabel)
    , m_tenantBox(new AppDropdown(QStringLiteral("Choose a tenant")))
    , m_startField(new DatePickerField(QStringLiteral("Start date"), m_startDate.date()))
    , m_rent(new AppTextField)
    , m_dueDay(new AppTextField)
    , m_addTenantButton(new TextButton(QStringLiteral("+ Add new tenant")))
{
    setObjectName(QStringLiteral("tenancyFormDialog"));
    QVBoxLayout* form = contentLayout();
    form->addWidget(m_formError);

    auto* unitBlock = new QVBoxLayout;
    unitBlock->setSpacing(4);
    unitBlock->addWidget(fieldCaption(QStringLiteral("Unit")));
    auto* unitName = new QLabel(m_unit.propertyName + QStringLiteral(" • ") + m_unit.label);
    unitName->setObjectName(QStringLiteral("tenancyUnitName"));
    unitName->setWordWrap(true);
    unitBlock->addWidget(unitName);
    form->addLayout(unitBlock);

    auto* tenantRow = new QHBoxLayout;
    tenantRow->addWidget(fieldCaption(QStringLiteral("Tenant")), 1);
    m_addTenantButton->setObjectName(QStringLiteral("addTenantButton"));
    tenantRow->addWidget(m_addTenantButton);
    auto* tenantBlock = new QVBoxLayout;
    tenantBlock->setSpacing(2);
    tenantBlock->addLayout(tenantRow);
    m_tenantBox->setObjectName(QStringLiteral("tenantDropdown"));
    for (const Tenant& tenant : std::as_const(m_tenants)) {
        m_tenantBox->addEntry(tenant.id, tenant.fullName);
    }
    m_tenantBox->setRequiredMessage(QString::fromUtf8(kTenantError));
    tenantBlock->addWidget(m_tenantBox);
    form->addLayout(tenantBlock);

    m_startField->setObjectName(QStringLiteral("startDateField"));
    m_startField->setLastDate(Clock::today());
    m_startField->setOnChanged([this](QDate picked) {
        m_startDate = QDateTime(picked, QTime(0, 0));
        m_startField->setDate(picked);
    });
    form->addWidget(m_startField);

    m_rent->setObjectName(QStringLiteral("rentField"));
    m_rent->setHint(QStringLiteral("Agreed monthly rent (₹)"));
    m_rent->setKeyboardKind(KeyboardKind::number);
    m_rent->setInputAction(InputAction::next);
    m_rent->setRule([](const QString& text) { return wholeRupeesError(text, kRentError); });
    m_rent->setText(QString::number(m_unit.monthlyRent));
    form->addWidget(m_rent);

    m_dueDay->setObjectName(QStringLiteral("dueDayField"));
    m_dueDay->setHint(QStringLiteral("Rent due day (optional, 1-31)"));
    m_dueDay->setKeyboardKind(KeyboardKind::number);
    m_dueDay->setInputAction(InputAction::done);
    m_dueDay->setRule([](const QString& text) {
        const QString due = text.trimmed();
        const std::optional<qint64> day = parseWholeNumberInput(due);
        return due.isEmpty() || (day && *day >= 1 && *day <= 31) ? QString() : QString::fromUtf8(kDueDayError);
    });
    m_dueDay->setOnSubmit([this] { submit(); });
    form->addWidget(m_dueDay);

    connect(m_addTenantButton, &QPushButton::clicked, this, [this] { addTenantInline(); });
    addCancelAction()->setObjectName(QStringLiteral("cancelButton"));
    addSubmitAction(QStringLiteral("Start tenancy"), [this] {
        submit();
    })->setObjectName(QStringLiteral("submitButton"));
    connect(this, &Overlay::submittingChanged, this, &TenancyFormDialog::onSubmittingChanged);
}

Completer<bool> TenancyFormDialog::show(QWidget* context, TenancyStartSubmit onSubmit, NewTenantSubmit onAddTenant,
                                        QList<Tenant> tenants, RentalUnit unit)
{
    return showOverlayOver<bool>(context,
                                 std::make_unique<TenancyFormDialog>(std::move(onSubmit), std::move(onAddTenant),
                                                                     std::move(tenants), std::move(unit)));
}

namespace {

// The tenants' own dialog for a new tenant, handing its values to `submit`.
QCoro::Task<std::optional<Tenant>> openTenantForm(QWidget* context, NewTenantSubmit submit)
{
    // Made before the await: GCC 12 destroys the temporaries of an awaited expression twice.
    Completer<Tenant> dialog = TenantFormDialog::show(
        context, [submit](TenantFormValues values) { return submit(values.fullName, values.phone); });
    co_return co_await dialog;
}

} // namespace

NewTenantDialogOpener& TenancyFormDialog::newTenantDialog()
{
    static NewTenantDialogOpener opener = &openTenantForm;
    return opener;
}

std::optional<QString> TenancyFormDialog::selectedTenantId() const
{
    return m_tenantBox->currentId();
}

void TenancyFormDialog::paintEvent(QPaintEvent* event)
{
    // The start date can be any day up to today, whenever the dialog is looked at.
    m_startField->setLastDate(Clock::today());
    AppDialog::paintEvent(event);
}

void TenancyFormDialog::onSubmittingChanged(bool submitting)
{
    m_tenantBox->setEnabled(!submitting);
    m_startField->setEnabled(!submitting);
    m_rent->setEnabled(!submitting);
    m_dueDay->setEnabled(!submitting);
    m_addTenantButton->setEnabled(!submitting && !m_addingTenant);
}

void TenancyFormDialog::setAddingTenant(bool adding)
{
    m_addingTenant = adding;
    m_addTenantButton->setEnabled(!adding && !isSubmitting());
}

ScopedTask<> TenancyFormDialog::submit()
{
    if (isSubmitting()) {
        co_return;
    }
    m_formError->setMessage({});
    const bool tenantChosen = m_tenantBox->check();
    if (!AppTextField::checkAll({m_rent, m_dueDay}) || !tenantChosen) {
        co_return;
    }
    const std::optional<qint64> rent = parseWholeRupees(m_rent->text());
    const QString dueText = m_dueDay->text().trimmed();
    const std::optional<qint64> dueDay = dueText.isEmpty() ? std::nullopt : parseWholeNumberInput(dueText);
    const std::optional<QString> tenantId = m_tenantBox->currentId();
    if (!rent || !tenantId) {
        co_return;
    }

    TenancyStartInput input;
    input.tenantId = *tenantId;
    input.startDate = m_startDate;
    input.agreedRentMinorUnits = *rent * 100;
    if (dueDay) {
        input.dueDay = static_cast<int>(*dueDay);
    }

    if (!m_onSubmit) {
        co_return;
    }
    const auto onSubmit = m_onSubmit;
    const auto call = [onSubmit, input] { return onSubmit(input); };
    const QString fallback = QString::fromUtf8(kStartFailedMessage);
    co_await submitThenClose<TenancyFailure>(*this, call, m_formError, fallback);
}

ScopedTask<> TenancyFormDialog::addTenantInline()
{
    if (m_addingTenant || isSubmitting()) {
        co_return;
    }
    setAddingTenant(true);
    const NewTenantDialogOpener opener = newTenantDialog();
    std::optional<Tenant> added;
    if (opener) {
        try {
            added = co_await opener(this, m_onAddTenant);
        } catch (...) {
            logCaught("Adding a tenant from the tenancy dialog");
            // The tenant dialog shows its own failures; nothing was added.
        }
    }
    setAddingTenant(false);
    if (added) {
        m_tenants.append(*added);
        m_tenantBox->addEntry(added->id, added->fullName);
        m_tenantBox->setCurrentId(added->id);
    }
}
