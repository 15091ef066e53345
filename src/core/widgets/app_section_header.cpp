/*
 * Sets a word-wrapped label in semi-bold ink at 1.15 times its starting point size, so a 10-point
 * font becomes 11.5 points.
 */
#include "core/widgets/app_section_header.h"

#include "app/theme/app_colors.h"

AppSectionHeader::AppSectionHeader(const QString& title, QWidget* parent)
    : MeasuredLabel(title, parent)
{
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color(AppColors::ink));
    setPalette(pal);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setWordWrap(true);
}
