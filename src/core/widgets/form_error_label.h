#pragma once

#include "core/widgets/measured_label.h"

// An error message in the error colour, wrapped and hidden while there is none: the failure at the
// top of a form, or a field's error under the field (in smaller type).
class FormErrorLabel : public MeasuredLabel {
    Q_OBJECT
public:
    enum class Kind { form, field };

    explicit FormErrorLabel(QWidget* parent = nullptr, Kind kind = Kind::form);

    // An empty message hides the label.
    void setMessage(const QString& message);
    QString message() const { return text(); }
};
