#include "features/properties/presentation/property_form_dialog.h"

#include "core/widgets/app_text_field.h"
#include "core/widgets/form_error_label.h"
#include "core/widgets/segmented_control.h"
#include "platform/ui/show_overlay.h"
#include "platform/ui/submit_then_close.h"
#include "production/repositories/property_failure.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

int segmentOf(PropertyType type)
{
    return type == PropertyType::commercial ? 1 : 0;
}

} // namespace

PropertyFormDialog::PropertyFormDialog(Submit onSubmit, std::optional<Property> existing, QWidget* parent)
    : AppDialog(existing ? QStringLiteral("Edit property") : QStringLiteral("Add property"), 380, parent)
    , m_submit(std::move(onSubmit))
    , m_existing(std::move(existing))
    , m_type(m_existing ? m_existing->type : PropertyType::residential)
    , m_name(new AppTextField)
    , m_typeSelector(
          new SegmentedControl({QStringLiteral("Residential"), QStringLiteral("Commercial")}, segmentOf(m_type)))
    , m_location(new AppTextField)
    , m_formError(new FormErrorLabel)
{
    setObjectName(QStringLiteral("propertyFormDialog"));

    m_name->setObjectName(QStringLiteral("propertyNameField"));
    m_name->setHint(QStringLiteral("Property name"));
    m_name->setInputAction(InputAction::next);
    m_name->setRule(AppTextField::requiredRule(QString::fromLatin1(kNameRequired)));
    m_location->setObjectName(QStringLiteral("propertyLocationField"));
    m_location->setHint(QStringLiteral("Location / city (optional)"));
    m_location->setInputAction(InputAction::done);
    m_location->setOnSubmit([this] { submit(); });
    if (m_existing) {
        m_name->setText(m_existing->name);
        m_location->setText(m_existing->location);
    }

    auto* typeCaption = new QLabel(QStringLiteral("Type"));
    typeCaption->setProperty("role", QStringLiteral("caption"));
    m_typeSelector->setObjectName(QStringLiteral("propertyTypeSelector"));
    m_typeSelector->setAccessibleName(typeCaption->text());
    m_typeSelector->setOnChanged(
        [this](int index) { m_type = index == 1 ? PropertyType::commercial : PropertyType::residential; });
    auto* typeBlock = new QVBoxLayout;
    typeBlock->setSpacing(6);
    typeBlock->addWidget(typeCaption);
    typeBlock->addWidget(m_typeSelector);

    contentLayout()->addWidget(m_formError);
    contentLayout()->addWidget(m_name);
    contentLayout()->addLayout(typeBlock);
    contentLayout()->addWidget(m_location);
    lockWhileSubmitting(m_name);
    lockWhileSubmitting(m_typeSelector);
    lockWhileSubmitting(m_location);

    addCancelAction()->setObjectName(QStringLiteral("propertyFormCancel"));
    m_submitButton = addSubmitAction(isEdit() ? QStringLiteral("Save changes") : QStringLiteral("Add property"),
                                     [this] { submit(); });
    m_submitButton->setObjectName(QStringLiteral("propertyFormSubmit"));
}

Completer<Property> PropertyFormDialog::show(QWidget* context, Submit onSubmit, std::optional<Property> existing)
{
    return showOverlayOver<Property>(context,
                                     std::make_unique<PropertyFormDialog>(std::move(onSubmit), std::move(existing)));
}

QString PropertyFormDialog::serverError() const
{
    return m_formError->isHidden() ? QString() : m_formError->message();
}

ScopedTask<> PropertyFormDialog::submit()
{
    if (isSubmitting()) {
        co_return;
    }
    const QString name = m_name->text().trimmed();
    m_formError->setMessage({});
    if (!m_name->check() || name.isEmpty()) {
        co_return;
    }
    const Submit onSubmit = m_submit;
    const PropertyFormValues values{name, m_type, m_location->text()};
    const auto call = [onSubmit, values] { return onSubmit(values); };
    const QString fallback = QString::fromLatin1(kSaveFailed);
    co_await submitThenClose<PropertyFailure>(*this, call, m_formError, fallback);
}
