#include "features/auth/presentation/auth_form_page.h"

#include "core/widgets/app_button.h"
#include "features/auth/presentation/auth_layout.h"
#include "features/auth/presentation/auth_link_button.h"
#include "platform/diagnostics/caught_failure.h"
#include "production/repositories/auth_failure.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

AuthFormPage::AuthFormPage(const QString& title, const QString& subtitle, QWidget* parent)
    : Page(parent)
    , m_frame(new AuthLayout(title, subtitle, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
}

void AuthFormPage::startSubmit()
{
    if (m_busy || !isShown()) {
        return;
    }
    setServerError({});
    setInfoText({});
    if (!validate()) {
        return;
    }
    submit();
}

AppTextField* AuthFormPage::addField(const QString& objectName, const QString& hint, const QString& symbol,
                                     KeyboardKind keyboard, InputAction action, const QStringList& autofill)
{
    auto* field = new AppTextField;
    field->setObjectName(objectName);
    field->setHint(hint);
    field->setLeadingSymbol(symbol);
    field->setKeyboardKind(keyboard);
    field->setInputAction(action);
    field->setAutofillHints(autofill);
    if (action == InputAction::done) {
        field->setOnSubmit([this] { startSubmit(); });
    }
    m_frame->bodyLayout()->addWidget(field);
    m_lockedWhileBusy.append(field);
    return field;
}

void AuthFormPage::makePasswordFields(AppTextField* withToggle, QList<AppTextField*> fields)
{
    m_passwordToggleField = withToggle;
    for (AppTextField* field : fields) {
        field->setHiddenText(true);
        m_passwordFields.append(field);
    }
    m_passwordHidden = true;
    withToggle->setTrailingButton(QStringLiteral("visibility"), QStringLiteral("Show password"),
                                  [this] { togglePasswordHidden(); });
}

void AuthFormPage::togglePasswordHidden()
{
    m_passwordHidden = !m_passwordHidden;
    for (const QPointer<AppTextField>& field : std::as_const(m_passwordFields)) {
        if (field) {
            field->setHiddenText(m_passwordHidden);
        }
    }
    if (m_passwordToggleField) {
        m_passwordToggleField->setTrailingButton(
            m_passwordHidden ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
            m_passwordHidden ? QStringLiteral("Show password") : QStringLiteral("Hide password"),
            [this] { togglePasswordHidden(); });
    }
}

AppButton* AuthFormPage::addSubmitButton(const QString& label)
{
    m_submit = new AppButton(label, AppButtonVariant::primary);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    m_submit->setFullWidth(true);
    m_submit->setAction([this] { startSubmit(); });
    m_frame->bodyLayout()->addSpacing(4);
    m_frame->bodyLayout()->addWidget(m_submit);
    return m_submit;
}

AuthLinkButton* AuthFormPage::addLink(const QString& objectName, const QString& leadIn, const QString& link,
                                      std::function<void()> action, Qt::Alignment alignment)
{
    auto* button = new AuthLinkButton(leadIn, link);
    button->setObjectName(objectName);
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
        if (!m_busy && action) {
            action();
        }
    });
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    if (alignment & (Qt::AlignRight | Qt::AlignHCenter)) {
        row->addStretch(1);
    }
    row->addWidget(button);
    if (alignment & (Qt::AlignLeft | Qt::AlignHCenter)) {
        row->addStretch(1);
    }
    m_frame->bodyLayout()->addLayout(row);
    m_lockedWhileBusy.append(button);
    return button;
}

void AuthFormPage::setBusy(bool busy)
{
    m_busy = busy;
    for (const QPointer<QWidget>& widget : std::as_const(m_lockedWhileBusy)) {
        if (widget) {
            widget->setEnabled(!busy);
        }
    }
    if (m_submit) {
        m_submit->setBusy(busy);
    }
    Q_EMIT busyChanged(busy);
}

void AuthFormPage::showRequestFailure(const char* where)
{
    logCaught(where);
    try {
        throw;
    } catch (const AuthFailure& failure) {
        setServerError(failure.message());
    } catch (...) {
        // Not a failure of the service: nothing to tell beyond leaving the busy state.
    }
}

void AuthFormPage::setServerError(const QString& error)
{
    m_serverError = error;
    showBanners();
}

void AuthFormPage::setInfoText(const QString& info)
{
    m_info = info;
    showBanners();
}

void AuthFormPage::showBanners()
{
    m_frame->setBanners(m_serverError, m_info);
}
