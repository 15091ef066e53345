#include "core/widgets/form_error_label.h"

FormErrorLabel::FormErrorLabel(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("saveError"));
    setProperty("role", "error");
    setWordWrap(true);
    hide();
}

void FormErrorLabel::setError(const QString& error)
{
    setText(error);
    setVisible(!error.isEmpty());
}
