#include "features/tenants/presentation/tenant_form_dialog.h"

#include "core/widgets/app_text_field.h"
#include "core/widgets/form_error_label.h"
#include "platform/ui/show_overlay.h"
#include "platform/ui/submit_then_close.h"
#include "production/repositories/tenant_failure.h"

#include <QVBoxLayout>

TenantFormDialog::TenantFormDialog(Submit onSubmit, std::optional<Tenant> existing, QWidget* parent)
    : AppDialog(existing ? QStringLiteral("Edit tenant") : QStringLiteral("Add tenant"), 380, parent)
    , m_onSubmit(std::move(onSubmit))
    , m_existing(std::move(existing))
    , m_name(new AppTextField)
    , m_phone(new AppTextField)
    , m_formError(new FormErrorLabel)
{
    setObjectName(QStringLiteral("tenantFormDialog"));

    m_name->setObjectName(QStringLiteral("tenantNameField"));
    m_name->setHint(QStringLiteral("Full name"));
    m_name->setInputAction(InputAction::next);
    m_name->setRule(AppTextField::requiredRule(QString::fromLatin1(kNameRequired)));
    m_phone->setObjectName(QStringLiteral("tenantPhoneField"));
    m_phone->setHint(QStringLiteral("Phone (optional)"));
    m_phone->setKeyboardKind(KeyboardKind::phone);
    m_phone->setInputAction(InputAction::done);
    m_phone->setOnSubmit([this] { submit(); });
    if (m_existing) {
        m_name->setText(m_existing->fullName);
        m_phone->setText(m_existing->phone.value_or(QString()));
    }

    contentLayout()->addWidget(m_formError);
    contentLayout()->addWidget(m_name);
    contentLayout()->addWidget(m_phone);
    lockWhileSubmitting(m_name);
    lockWhileSubmitting(m_phone);

    addCancelAction()->setObjectName(QStringLiteral("tenantFormCancel"));
    m_submitButton =
        addSubmitAction(isEdit() ? QStringLiteral("Save changes") : QStringLiteral("Add tenant"), [this] { submit(); });
    m_submitButton->setObjectName(QStringLiteral("tenantFormSubmit"));
}

Completer<Tenant> TenantFormDialog::show(QWidget* context, Submit onSubmit, std::optional<Tenant> existing)
{
    return showOverlayOver<Tenant>(context,
                                   std::make_unique<TenantFormDialog>(std::move(onSubmit), std::move(existing)));
}

QString TenantFormDialog::serverError() const
{
    return m_formError->isHidden() ? QString() : m_formError->message();
}

ScopedTask<> TenantFormDialog::submit()
{
    if (isSubmitting()) {
        co_return;
    }
    const QString fullName = m_name->text().trimmed();
    const QString phone = m_phone->text().trimmed();
    m_formError->setMessage({});
    if (!m_name->check() || fullName.isEmpty()) {
        co_return;
    }
    const Submit onSubmit = m_onSubmit;
    const TenantFormValues values{fullName, phone.isEmpty() ? std::nullopt : std::optional<QString>(phone)};
    const auto call = [onSubmit, values] { return onSubmit(values); };
    const QString fallback = QString::fromLatin1(kSaveFailed);
    co_await submitThenClose<TenantFailure>(*this, call, m_formError, fallback);
}
