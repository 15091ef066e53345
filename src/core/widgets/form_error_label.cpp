#include "core/widgets/form_error_label.h"

FormErrorLabel::FormErrorLabel(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("formError"));
    setProperty("role", "error");
    setWordWrap(true);
    hide();
}

void FormErrorLabel::setMessage(const QString& message)
{
    setText(message);
    setVisible(!message.isEmpty());
}
