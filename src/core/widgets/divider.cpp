#include "core/widgets/divider.h"

#include "app/theme/app_colors.h"

Divider::Divider(QWidget* parent)
    : QFrame(parent)
{
    setFixedHeight(1);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color(AppColors::border));
    setPalette(pal);
}
