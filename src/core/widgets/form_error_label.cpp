#include "core/widgets/form_error_label.h"

FormErrorLabel::FormErrorLabel(QWidget* parent, Kind kind)
    : MeasuredLabel({}, parent)
{
    setObjectName(kind == Kind::form ? QStringLiteral("formError") : QStringLiteral("fieldError"));
    setProperty("role", "error");
    setWordWrap(true);
    hide();
    if (kind == Kind::field) {
        QFont small = font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        setFont(small);
    }
}

void FormErrorLabel::setMessage(const QString& message)
{
    setText(message);
    setVisible(!message.isEmpty());
}
