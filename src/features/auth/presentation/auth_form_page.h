#pragma once

#include "core/widgets/app_text_field.h"
#include "platform/ui/page.h"

#include <QList>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <initializer_list>
#include <utility>

class AppButton;
class AuthLayout;
class AuthLinkButton;

// Base of the signed-out pages and the workspace creation page: the auth frame with its banners,
// the fields, the main button and the text links, and the busy state during a request (every field
// and link disabled, the main button showing its spinner, a second submit ignored).
class AuthFormPage : public Page {
    Q_OBJECT
public:
    AuthLayout* frame() const { return m_frame; }
    AppButton* submitButton() const { return m_submit; }

    bool isBusy() const { return m_busy; }
    QString serverError() const { return m_serverError; }
    QString infoText() const { return m_info; }

    // Clears the banners, checks the fields and runs the page's submit when they are valid; nothing
    // while a submit is running.
    void startSubmit();

Q_SIGNALS:
    void busyChanged(bool busy);

protected:
    AuthFormPage(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    // Whether the fields hold what the request needs; shows each field's error.
    virtual bool validate() = 0;
    // The request of the page, once its fields are valid; it catches every error itself.
    virtual ScopedTask<> submit() = 0;

    AppTextField* addField(const QString& objectName, const QString& hint, const QString& symbol, KeyboardKind keyboard,
                           InputAction action, const QStringList& autofill = {});
    // Hidden text with an eye button on `withToggle` that switches every field of `fields` at once.
    void makePasswordFields(AppTextField* withToggle, QList<AppTextField*> fields);
    AppButton* addSubmitButton(const QString& label);
    AuthLinkButton* addLink(const QString& objectName, const QString& leadIn, const QString& link,
                            std::function<void()> action, Qt::Alignment alignment = Qt::AlignHCenter);

    void setBusy(bool busy);
    // From the catch block of a request: logs what was caught, and where; a refusal of the
    // authentication service (AuthFailure) shows its sentence in the red banner, anything else
    // only leaves the line in the log.
    void showRequestFailure(const char* where);
    // The red banner (replaces the green one while set) and the green one.
    void setServerError(const QString& error);
    void setInfoText(const QString& info);

private:
    void showBanners();
    void togglePasswordHidden();

    AuthLayout* m_frame;
    AppButton* m_submit = nullptr;
    QList<QPointer<QWidget>> m_lockedWhileBusy;
    QList<QPointer<AppTextField>> m_passwordFields;
    AppTextField* m_passwordToggleField = nullptr;
    bool m_passwordHidden = true;
    bool m_busy = false;
    QString m_serverError;
    QString m_info;
};
