/*
 * Builds a framed line edit with an optional symbol, a trailing button and an error label below,
 * and ties checking to changes of the text. check() asks the rule and hands its answer to
 * setErrorText(), which updates the label, the frame and the accessible description together.
 * Until an error shows, changes of the text raise none; from then on recheck() asks the rule again
 * at each change. Enter either moves the focus on or submits, depending on the input action.
 */
#include "core/widgets/app_text_field.h"

#include "app/theme/app_colors.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/form_error_label.h"
#include "core/widgets/icons.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

AppTextField::AppTextField(QWidget* parent)
    : QWidget(parent)
    , m_frame(new FieldFrame(this))
    , m_leading(new QLabel(m_frame))
    , m_edit(new QLineEdit(m_frame))
    , m_trailing(new QToolButton(m_frame))
    , m_error(new FormErrorLabel(this, FormErrorLabel::Kind::field))
{
    m_edit->setObjectName(QStringLiteral("fieldEdit"));
    m_edit->setFrame(false);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; color: %1; }"
                                         "QLineEdit:disabled { color: %2; }")
                              .arg(color(AppColors::ink).name(), color(AppColors::faint).name()));
    // The focus lands on the line edit, so the frame can learn of it only by watching that
    // widget's events.
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);

    m_leading->hide();
    m_leading->setFixedSize(20, 20);
    m_trailing->hide();
    m_trailing->setObjectName(QStringLiteral("fieldTrailing"));
    m_trailing->setProperty("variant", "icon");
    m_trailing->setCursor(Qt::PointingHandCursor);
    m_trailing->setIconSize(QSize(20, 20));
    // Reachable with Tab, while a click on the button leaves the focus in the text.
    m_trailing->setFocusPolicy(Qt::TabFocus);

    auto* row = new QHBoxLayout(m_frame);
    row->setContentsMargins(14, 0, 6, 0);
    row->setSpacing(10);
    row->addWidget(m_leading);
    row->addWidget(m_edit, 1);
    row->addWidget(m_trailing);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_frame);
    column->addWidget(m_error);
    // As tall as the box and the error wrapped at the field's width need, never taller (a fixed
    // height would be the error label's guess at its height, made at some other width).
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    // This signal also comes when setText() changes the text, so the handlers run for changes made
    // from code too.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Done first, so that a handler reading errorText() finds the answer for the new text.
        recheck();
        if (m_onChanged) {
            m_onChanged(text);
        }
        Q_EMIT textChanged(text);
    });
    connect(m_edit, &QLineEdit::returnPressed, this, &AppTextField::onReturn);
    connect(m_trailing, &QToolButton::clicked, this, [this] {
        if (m_trailingAction) {
            // The copy stays alive while it runs, even if the action calls setTrailingButton() and
            // so replaces m_trailingAction.
            const std::function<void()> action = m_trailingAction;
            action();
        }
    });
}

QString AppTextField::text() const
{
    return m_edit->text();
}

void AppTextField::setText(const QString& text)
{
    m_edit->setText(text);
}

void AppTextField::setHint(const QString& hint)
{
    m_edit->setPlaceholderText(hint);
    // The hint is what names the field: it stands where a label would.
    if (m_accessibleLabel.isEmpty()) {
        m_edit->setAccessibleName(hint);
    }
}

void AppTextField::setAccessibleLabel(const QString& label)
{
    // Remembered so that a later setHint() leaves the name alone; an empty label gives the naming
    // back to the hint.
    m_accessibleLabel = label;
    m_edit->setAccessibleName(label.isEmpty() ? hint() : label);
}

QString AppTextField::hint() const
{
    return m_edit->placeholderText();
}

void AppTextField::setLeadingSymbol(const QString& symbol)
{
    m_leading->setVisible(!symbol.isEmpty());
    if (!symbol.isEmpty()) {
        m_leading->setPixmap(Icons::pixmap(symbol, color(AppColors::muted), 20, devicePixelRatioF()));
    }
}

QToolButton* AppTextField::setTrailingButton(const QString& symbol, const QString& toolTip,
                                             std::function<void()> action)
{
    m_trailingAction = std::move(action);
    m_trailing->setVisible(!symbol.isEmpty());
    m_trailing->setIcon(Icons::icon(symbol, color(AppColors::muted)));
    m_trailing->setToolTip(toolTip);
    m_trailing->setAccessibleName(toolTip);
    return m_trailing;
}

void AppTextField::setOnChanged(std::function<void(const QString&)> onChanged)
{
    m_onChanged = std::move(onChanged);
}

void AppTextField::setOnSubmit(std::function<void()> onSubmit)
{
    m_onSubmit = std::move(onSubmit);
}

void AppTextField::setHiddenText(bool hidden)
{
    m_hidden = hidden;
    m_edit->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    // The input hints depend on both the kind and m_hidden, so they are rebuilt once m_hidden has
    // its new value.
    setKeyboardKind(m_keyboard);
}

void AppTextField::setKeyboardKind(KeyboardKind kind)
{
    m_keyboard = kind;
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (kind) {
    case KeyboardKind::text:
        break;
    case KeyboardKind::email:
        hints = Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase;
        break;
    case KeyboardKind::number:
        hints = Qt::ImhDigitsOnly;
        break;
    case KeyboardKind::decimal:
        hints = Qt::ImhFormattedNumbersOnly;
        break;
    case KeyboardKind::phone:
        hints = Qt::ImhDialableCharactersOnly;
        break;
    }
    // Added to the hints of the kind, not put in their place: a hidden number field keeps
    // ImhDigitsOnly.
    if (m_hidden) {
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    }
    m_edit->setInputMethodHints(hints);
}

void AppTextField::setErrorText(const QString& error)
{
    m_error->setMessage(error);
    m_frame->setError(!error.isEmpty());
    m_edit->setAccessibleDescription(error);
}

QString AppTextField::errorText() const
{
    return m_error->text();
}

void AppTextField::setRule(Rule rule)
{
    m_rule = std::move(rule);
}

AppTextField::Rule AppTextField::requiredRule(const QString& message)
{
    // The message is captured by value, so the rule can outlive the caller's string. A text of
    // three spaces gives the message, " a " gives an empty text.
    return [message](const QString& text) { return text.trimmed().isEmpty() ? message : QString(); };
}

bool AppTextField::check()
{
    // Without a rule the error is empty, so check() then also clears an error put there by
    // setErrorText().
    const QString error = m_rule ? m_rule(text()) : QString();
    setErrorText(error);
    return error.isEmpty();
}

bool AppTextField::checkAll(std::initializer_list<AppTextField*> fields)
{
    bool right = true;
    // check() stands before && so that it runs even after an earlier field failed. Results of
    // false, then true leave the total false with both fields checked; an empty list gives true.
    for (AppTextField* field : fields)
        right = field->check() && right;
    return right;
}

void AppTextField::recheck()
{
    // With a rule set, an error given through setErrorText() is also replaced by the rule's answer
    // at the next change.
    if (m_rule && !errorText().isEmpty())
        check();
}

void AppTextField::onReturn()
{
    if (m_inputAction == InputAction::next) {
        // A Tab press sent to the line edit moves the focus along the normal tab order.
        // sendEvent() delivers at once and does not take ownership, so the event can live on the
        // stack.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(m_edit, &tab);
        return;
    }
    Q_EMIT submitted();
    if (m_onSubmit) {
        const std::function<void()> submit = m_onSubmit;
        submit();
    }
}

bool AppTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The filter only observes: the event still goes on to the line edit, which needs it for
        // its cursor.
        m_frame->setFocused(event->type() == QEvent::FocusIn);
    }
    return QWidget::eventFilter(watched, event);
}

void AppTextField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Enabling the field also enables a trailing button that had been disabled on its own.
        m_trailing->setEnabled(isEnabled());
    }
    QWidget::changeEvent(event);
}
