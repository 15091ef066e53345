#include "features/rent/presentation/widgets/ledger_row_parts.h"

#include "app/theme/app_colors.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/measured_label.h"

AppStatus appStatusForRentCharge(RentChargeStatus status)
{
    switch (status) {
    case RentChargeStatus::pending:
        return AppStatus::pending;
    case RentChargeStatus::partial:
        return AppStatus::partial;
    case RentChargeStatus::paid:
        return AppStatus::paid;
    case RentChargeStatus::overdue:
        return AppStatus::overdue;
    }
    return AppStatus::pending;
}

QLabel* ledgerPrimaryText(const QString& text, const QString& objectName)
{
    auto* label = new MeasuredLabel(text);
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color(AppColors::ink));
    label->setPalette(palette);
    return label;
}

ElidedLabel* ledgerSecondaryText(const QString& text, const QString& objectName)
{
    auto* label = new ElidedLabel(text);
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color(AppColors::muted));
    label->setPalette(palette);
    return label;
}
