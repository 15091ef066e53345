#pragma once

#include <QComboBox>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class FormErrorLabel;

// A drop-down of entries, each an id with a label: the hint shows while nothing is chosen, long
// labels are cut with an ellipsis, and the error text shows under the box with an error outline.
// Choosing an entry runs the on-changed action with its id.
class AppDropdown : public QWidget {
    Q_OBJECT
public:
    explicit AppDropdown(const QString& hint, QWidget* parent = nullptr);

    void addEntry(const QString& id, const QString& label);
    int entryCount() const;
    QString entryLabel(int index) const;

    // Nothing while no entry is chosen.
    std::optional<QString> currentId() const;
    // Chooses the entry with that id (none for nothing or an unknown id); runs no action.
    void setCurrentId(const std::optional<QString>& id);

    void setOnChanged(std::function<void(const QString&)> onChanged) { m_onChanged = std::move(onChanged); }

    QString hint() const;

    // An empty text removes the error.
    void setErrorText(const QString& error);
    QString errorText() const;

    // The error shown by check() while no entry is chosen; choosing one takes it away.
    void setRequiredMessage(const QString& message) { m_requiredMessage = message; }
    // Shows the required message while no entry is chosen, else no error; true when one is chosen
    // (always, without a required message).
    bool check();

    QComboBox* comboBox() const { return m_combo; }

private:
    QComboBox* m_combo;
    FormErrorLabel* m_error;
    std::function<void(const QString&)> m_onChanged;
    QString m_requiredMessage;
};
