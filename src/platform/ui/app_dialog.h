#pragma once

#include "core/widgets/app_button.h"
#include "platform/ui/overlay.h"

#include <QList>
#include <QPointer>
#include <QPushButton>

#include <functional>

class QLabel;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

// A modal dialog: a white card with 12-pixel corners holding the title, a scrolling content area at
// most `contentMaxWidth` pixels wide, and a right-aligned row of actions.
//
// While the dialog submits (setSubmitting(true)), its submit buttons show their busy spinner and
// ignore presses, its cancel buttons are disabled, and Escape or a click outside do nothing.
// A dialog's submit is work of the dialog (a ScopedTask) that ends with submitThenClose:
//
//     ScopedTask<> MyDialog::submit()
//     {
//         if (isSubmitting()) co_return;           // a second submit while one runs is ignored
//         ... validate; on errors show them and stop ...
//         const auto call = [submit = m_submit, values] { return submit(values); };
//         co_await submitThenClose<SomeFailure>(*this, call, m_formError, fallback);
//     }
class AppDialog : public Overlay {
    Q_OBJECT
public:
    explicit AppDialog(const QString& title, int contentMaxWidth = 400, QWidget* parent = nullptr);

    QString title() const;
    // A dialog with modes (view, confirm) retitles itself.
    void setTitle(const QString& title);

    // The dialog's fields go here.
    QVBoxLayout* contentLayout() const { return m_contentLayout; }
    QWidget* content() const { return m_content; }

    // A button that closes the dialog without a result; disabled while submitting.
    QPushButton* addCancelAction(const QString& label = QStringLiteral("Cancel"));
    // A text button with its own action; disabled while submitting.
    QPushButton* addTextAction(const QString& label, std::function<void()> action);
    // A button that starts the submit; busy while submitting.
    AppButton* addSubmitAction(const QString& label, std::function<void()> action,
                               AppButtonVariant variant = AppButtonVariant::primary);
    // Any other button; disabled while submitting.
    AppButton* addAction(const QString& label, std::function<void()> action,
                         AppButtonVariant variant = AppButtonVariant::secondary);

    // Keeps `widget` (a field of the form) disabled while submitting.
    void lockWhileSubmitting(QWidget* widget);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onSubmittingChanged(bool submitting);

    QLabel* m_title;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QVBoxLayout* m_contentLayout;
    QHBoxLayout* m_actions;
    int m_contentMaxWidth;
    QList<QPointer<QWidget>> m_lockedWhileSubmitting;
    QList<QPointer<AppButton>> m_busyWhileSubmitting;
};
