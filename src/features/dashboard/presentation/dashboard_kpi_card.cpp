#include "features/dashboard/presentation/dashboard_kpi_card.h"

#include "app/theme/app_colors.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icons.h"
#include "core/widgets/label_style.h"
#include "core/widgets/linear_progress.h"
#include "core/widgets/measured_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

DashboardKpiCard::DashboardKpiCard(const Spec& spec, QWidget* parent)
    : AppCard(parent, 20)
    , m_spec(spec)
    , m_value(new QLabel(spec.value))
{
    setObjectName(QStringLiteral("dashboardKpiCard"));
    contentLayout()->setSpacing(8);

    auto* tile = new QLabel;
    tile->setFixedSize(32, 32);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(spec.panelColor.name()));
    tile->setPixmap(Icons::pixmap(spec.symbol, spec.symbolColor, 18, devicePixelRatioF()));
    auto* caption = new ElidedLabel(spec.caption);
    caption->setObjectName(QStringLiteral("kpiCaption"));
    setTextColor(caption, color(AppColors::muted));
    setFontStyle(caption, QFont::DemiBold, 0.9);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(tile);
    head->addWidget(caption, 1);
    contentLayout()->addLayout(head);

    m_value->setObjectName(QStringLiteral("kpiValue"));
    QFont valueFont = m_value->font();
    valueFont.setBold(true);
    valueFont.setPixelSize(spec.emphasised ? kEmphasisedValuePixels : kValuePixels);
    m_value->setFont(valueFont);
    setTextColor(m_value, color(AppColors::ink));
    contentLayout()->addWidget(m_value);

    for (const QString& note : spec.notes) {
        auto* line = new MeasuredLabel(note);
        line->setObjectName(QStringLiteral("kpiNote"));
        line->setWordWrap(true);
        setTextColor(line, color(AppColors::muted));
        contentLayout()->addWidget(line);
    }
    if (spec.progress) {
        m_progress = new LinearProgress(*spec.progress);
        m_progress->setBarColor(spec.symbolColor);
        m_progress->setFixedHeight(6);
        m_progress->setObjectName(QStringLiteral("kpiProgress"));
        contentLayout()->addSpacing(4);
        contentLayout()->addWidget(m_progress);
    }
    contentLayout()->addStretch(1);
}
