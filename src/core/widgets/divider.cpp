#include "core/widgets/divider.h"

#include "app/theme/app_colors.h"

Divider::Divider(QWidget* parent)
    : QFrame(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color(AppColors::border));
    setPalette(palette);
}
