#include "features/rent/presentation/widgets/payment_status_chip.h"

#include "app/theme/app_colors.h"

PaymentStatusChip::PaymentStatusChip(qint64 remainingDueMinorUnits, QWidget* parent)
    : QLabel(parent)
    , m_paid(remainingDueMinorUnits < 1)
{
    setObjectName(QStringLiteral("paymentStatusChip"));
    const StatusColorFamily& family = m_paid ? StatusColors::success : StatusColors::warning;
    setText(m_paid ? QStringLiteral("PAID ✓") : QStringLiteral("PARTIAL"));
    QFont chipFont = font();
    chipFont.setWeight(QFont::DemiBold);
    chipFont.setPointSizeF(chipFont.pointSizeF() * 0.85);
    setFont(chipFont);
    setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 2px 10px; }")
                      .arg(family.textColor().name(), family.panelColor().name()));
}
