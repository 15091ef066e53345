#include "core/widgets/text_button.h"

TextButton::TextButton(const QString& label, QWidget* parent)
    : QPushButton(label, parent)
{
    setProperty("variant", "text");
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(false);
    setFlat(true);
}
