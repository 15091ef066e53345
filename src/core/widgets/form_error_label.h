#pragma once

#include <QLabel>

// An error message in the error colour, wrapped and hidden while empty: a form's failure at the top
// of a dialog, or a field's error under the field (in smaller type).
class FormErrorLabel : public QLabel {
    Q_OBJECT
public:
    enum class Kind { form, field };

    explicit FormErrorLabel(QWidget* parent = nullptr, Kind kind = Kind::form);

    // An empty text hides the label.
    void setMessage(const QString& message);
};
