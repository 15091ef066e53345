#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>

class FieldFrame;
class FormErrorLabel;
class QLabel;
class QLineEdit;
class QToolButton;

// What the keyboard is for; on the desktop only a hint to input methods, nothing is blocked.
enum class KeyboardKind { text, email, number, decimal, phone };

// What Enter does: move to the next field, or finish (running the on-submit action).
enum class InputAction { next, done };

// The shared text field: the hint inside the empty field, an optional leading symbol and trailing
// button, hidden text shown as "•" per character, and the error text under the field with an
// error outline.
class AppTextField : public QWidget {
    Q_OBJECT
public:
    explicit AppTextField(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

    void setHint(const QString& hint);
    QString hint() const;

    // What names the field for assistive technology when a label beside it, not its hint, says what
    // it is for; the hint names it otherwise.
    void setAccessibleLabel(const QString& label);

    // A symbol of the icon font at the left of the text; empty for none.
    void setLeadingSymbol(const QString& symbol);

    // A button at the right of the text (the eye of a password field); an empty symbol removes it.
    QToolButton* setTrailingButton(const QString& symbol, const QString& toolTip, std::function<void()> action);
    QToolButton* trailingButton() const { return m_trailing; }

    void setOnChanged(std::function<void(const QString&)> onChanged);
    void setOnSubmit(std::function<void()> onSubmit);

    // Hidden text shows bullets and has smart dashes and quotes off; visible text has them on.
    void setHiddenText(bool hidden);
    bool isHiddenText() const { return m_hidden; }
    bool smartQuotesEnabled() const { return !m_hidden; }
    bool smartDashesEnabled() const { return !m_hidden; }

    void setKeyboardKind(KeyboardKind kind);
    KeyboardKind keyboardKind() const { return m_keyboard; }

    void setInputAction(InputAction action) { m_inputAction = action; }
    InputAction inputAction() const { return m_inputAction; }

    // Kept for the record; the desktop has no autofill service.
    void setAutofillHints(const QStringList& hints) { m_autofillHints = hints; }
    QStringList autofillHints() const { return m_autofillHints; }

    // An empty text removes the error.
    void setErrorText(const QString& error);
    QString errorText() const;

    // What is wrong with a text: the sentence shown under the field, or an empty text when the text
    // is right.
    using Rule = std::function<QString(const QString& text)>;
    // The rule the field's text is checked by. check() shows what the rule says of the text; while
    // the field then shows an error, every change of the text asks the rule again, so that the
    // error goes as soon as the text is right (and says what is wrong meanwhile).
    void setRule(Rule rule);
    // The rule of a text that must not be blank: `message` while it is empty after trimming.
    static Rule requiredRule(const QString& message);
    // Shows what the rule says of the text as the field's error; true when the text is right (always,
    // for a field without a rule).
    bool check();
    // check() on each field (every one, so that each shows its error): true when all are right.
    static bool checkAll(std::initializer_list<AppTextField*> fields);
    // Asks the rule again while the field shows an error: for a rule that reads more than the text
    // (another field, a choice), when that changes.
    void recheck();

    QLineEdit* lineEdit() const { return m_edit; }

Q_SIGNALS:
    void textChanged(const QString& text);
    void submitted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onReturn();

    FieldFrame* m_frame;
    QLabel* m_leading;
    QLineEdit* m_edit;
    QToolButton* m_trailing;
    FormErrorLabel* m_error;
    std::function<void(const QString&)> m_onChanged;
    std::function<void()> m_onSubmit;
    std::function<void()> m_trailingAction;
    Rule m_rule;
    bool m_hidden = false;
    KeyboardKind m_keyboard = KeyboardKind::text;
    InputAction m_inputAction = InputAction::done;
    QStringList m_autofillHints;
    QString m_accessibleLabel;
};
