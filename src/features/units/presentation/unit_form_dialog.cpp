#include "features/units/presentation/unit_form_dialog.h"

#include "core/utils/number_input.h"
#include "core/widgets/app_dropdown.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/form_error_label.h"
#include "platform/ui/show_overlay.h"
#include "platform/ui/submit_then_close.h"
#include "production/repositories/unit_failure.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

UnitFormDialog::UnitFormDialog(UnitFormSubmit onSubmit, QList<Property> properties, std::optional<RentalUnit> existing,
                               std::optional<Property> lockedProperty, QWidget* parent)
    : AppDialog(existing ? QStringLiteral("Edit unit") : QStringLiteral("Add unit"), 380, parent)
    , m_onSubmit(std::move(onSubmit))
    , m_properties(std::move(properties))
    , m_existing(std::move(existing))
    , m_lockedProperty(std::move(lockedProperty))
    , m_formError(new FormErrorLabel)
    , m_label(new AppTextField)
    , m_rent(new AppTextField)
{
    setObjectName(QStringLiteral("unitFormDialog"));
    QVBoxLayout* form = contentLayout();
    form->addWidget(m_formError);

    auto* propertyBlock = new QVBoxLayout;
    propertyBlock->setSpacing(4);
    auto* caption = new QLabel(QStringLiteral("Property"));
    caption->setProperty("role", "caption");
    propertyBlock->addWidget(caption);
    if (showsPropertyPicker()) {
        m_propertyBox = new AppDropdown(QStringLiteral("Choose a property"));
        m_propertyBox->setObjectName(QStringLiteral("propertyDropdown"));
        for (const Property& property : std::as_const(m_properties)) {
            m_propertyBox->addEntry(property.id, property.name);
        }
        if (m_properties.size() == 1) {
            m_propertyBox->setCurrentId(m_properties.first().id);
        }
        m_propertyBox->setRequiredMessage(QString::fromUtf8(kPropertyError));
        propertyBlock->addWidget(m_propertyBox);
    } else {
        m_propertyName = new QLabel(m_lockedProperty ? m_lockedProperty->name : m_existing->propertyName);
        m_propertyName->setObjectName(QStringLiteral("unitPropertyName"));
        m_propertyName->setWordWrap(true);
        QFont font = m_propertyName->font();
        font.setWeight(QFont::DemiBold);
        m_propertyName->setFont(font);
        propertyBlock->addWidget(m_propertyName);
    }
    form->addLayout(propertyBlock);

    m_label->setObjectName(QStringLiteral("labelField"));
    m_label->setHint(QStringLiteral("e.g. 101, Shop 4, Flat A-203"));
    m_label->setInputAction(InputAction::next);
    m_label->setRule(AppTextField::requiredRule(QString::fromUtf8(kLabelError)));
    m_rent->setObjectName(QStringLiteral("rentField"));
    m_rent->setHint(QStringLiteral("Monthly rent (₹)"));
    m_rent->setKeyboardKind(KeyboardKind::number);
    m_rent->setInputAction(InputAction::done);
    m_rent->setRule([](const QString& text) { return wholeRupeesError(text, kRentError); });
    m_rent->setOnSubmit([this] { submit(); });
    if (m_existing) {
        m_label->setText(m_existing->label);
        m_rent->setText(QString::number(m_existing->monthlyRent));
    }
    form->addWidget(m_label);
    form->addWidget(m_rent);

    addCancelAction()->setObjectName(QStringLiteral("cancelButton"));
    addSubmitAction(isEdit() ? QStringLiteral("Save changes") : QStringLiteral("Add unit"), [this] {
        submit();
    })->setObjectName(QStringLiteral("submitButton"));
    connect(this, &Overlay::submittingChanged, this, &UnitFormDialog::onSubmittingChanged);
}

Completer<RentalUnit> UnitFormDialog::show(QWidget* context, UnitFormSubmit onSubmit, QList<Property> properties,
                                           std::optional<RentalUnit> existing, std::optional<Property> lockedProperty)
{
    return showOverlayOver<RentalUnit>(
        context, std::make_unique<UnitFormDialog>(std::move(onSubmit), std::move(properties), std::move(existing),
                                                  std::move(lockedProperty)));
}

std::optional<QString> UnitFormDialog::selectedPropertyId() const
{
    if (m_propertyBox) {
        return m_propertyBox->currentId();
    }
    if (m_lockedProperty) {
        return m_lockedProperty->id;
    }
    return m_existing->propertyId;
}

void UnitFormDialog::onSubmittingChanged(bool submitting)
{
    if (m_propertyBox) {
        m_propertyBox->setEnabled(!submitting);
    }
    m_label->setEnabled(!submitting);
    m_rent->setEnabled(!submitting);
}

ScopedTask<> UnitFormDialog::submit()
{
    if (isSubmitting()) {
        co_return;
    }
    const QString label = m_label->text().trimmed();
    const std::optional<qint64> rent = parseWholeRupees(m_rent->text());
    const std::optional<QString> propertyId = selectedPropertyId();
    m_formError->setMessage({});
    const bool propertyChosen = !m_propertyBox || m_propertyBox->check();
    if (!AppTextField::checkAll({m_label, m_rent}) || !propertyChosen || label.isEmpty() || !rent || !propertyId) {
        co_return;
    }

    UnitFormInput input;
    input.propertyId = *propertyId;
    input.label = label;
    input.monthlyRent = *rent;

    if (!m_onSubmit) {
        co_return;
    }
    const auto onSubmit = m_onSubmit;
    const auto call = [onSubmit, input] { return onSubmit(input); };
    const QString fallback = QString::fromUtf8(kSaveFailedMessage);
    co_await submitThenClose<UnitFailure>(*this, call, m_formError, fallback);
}
