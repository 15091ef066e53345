#include "features/rent/presentation/widgets/tenant_credits_button.h"

#include "app/theme/app_colors.h"
#include "core/widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>

TenantCreditsButton::TenantCreditsButton(QWidget* parent)
    : QPushButton(parent)
    , m_pill(new QLabel)
{
    setObjectName(QStringLiteral("tenantCreditsButton"));
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(false);
    setAccessibleName(QStringLiteral("Tenant Credits"));
    setStyleSheet(QStringLiteral("QPushButton#tenantCreditsButton { background: white; border: 1px solid %1;"
                                 " border-radius: 8px; min-height: 46px; padding: 0 14px; }"
                                 "QPushButton#tenantCreditsButton:hover { background: %2; }")
                      .arg(color(AppColors::border).name(), color(AppColors::page).name()));

    auto* icon = new QLabel;
    icon->setPixmap(
        Icons::pixmap(QStringLiteral("volunteer_activism"), color(AppColors::ink), 18, devicePixelRatioF()));
    auto* text = new QLabel(QStringLiteral("Tenant Credits"));
    text->setObjectName(QStringLiteral("tenantCreditsText"));
    QFont font = text->font();
    font.setWeight(QFont::DemiBold);
    text->setFont(font);
    text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color(AppColors::ink).name()));
    m_pill->setObjectName(QStringLiteral("tenantCreditsPill"));
    m_pill->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: 9px;"
                                         " padding: 1px 7px; }")
                              .arg(color(AppColors::primary).name()));
    QFont pillFont = m_pill->font();
    pillFont.setWeight(QFont::DemiBold);
    pillFont.setPointSizeF(pillFont.pointSizeF() * 0.8);
    m_pill->setFont(pillFont);
    m_pill->hide();
    for (QLabel* label : {icon, text, m_pill})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);
    row->addWidget(icon);
    row->addWidget(text);
    // A small pill, centred beside the label rather than as tall as the button.
    m_pill->setAlignment(Qt::AlignCenter);
    m_pill->setFixedHeight(18);
    m_pill->setMinimumWidth(18);
    row->addWidget(m_pill, 0, Qt::AlignVCenter);
}

void TenantCreditsButton::setActiveCredits(int count)
{
    m_pill->setText(QString::number(count));
    m_pill->setVisible(count > 0);
    setAccessibleName(count > 0 ? QStringLiteral("Tenant Credits, %1").arg(count) : QStringLiteral("Tenant Credits"));
    updateGeometry();
}

bool TenantCreditsButton::isPillShown() const
{
    return !m_pill->isHidden();
}

QString TenantCreditsButton::pillText() const
{
    return m_pill->text();
}

QSize TenantCreditsButton::sizeHint() const
{
    const QSize content = layout() ? layout()->sizeHint() : QSize();
    return {content.width(), qMax(48, content.height())};
}
