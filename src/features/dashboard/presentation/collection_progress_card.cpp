#include "features/dashboard/presentation/collection_progress_card.h"

#include "app/theme/app_colors.h"
#include "core/utils/collection_ratio.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_section_header.h"
#include "core/widgets/label_style.h"
#include "core/widgets/linear_progress.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// One figure: the label over the value, the value optionally in a colour.
QWidget* stat(const QString& label, const QString& value, QRgb valueColor)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("collectionStat"));
    box->setProperty("label", label);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* name = new QLabel(label);
    name->setProperty("role", QStringLiteral("caption"));
    auto* figure = new QLabel(value);
    figure->setObjectName(QStringLiteral("collectionStatValue"));
    setFontStyle(figure, QFont::Bold, 1.2);
    setTextColor(figure, color(valueColor));
    column->addWidget(name);
    column->addWidget(figure);
    return box;
}

} // namespace

CollectionProgressCard::CollectionProgressCard(const DashboardSummary& summary, QWidget* parent)
    : AppCard(parent, 20)
    , m_progress(new LinearProgress(collectionRatio(summary.collectedThisMonth, summary.dueThisMonth)))
{
    setObjectName(QStringLiteral("collectionProgressCard"));
    m_progress->setBarColor(color(AppColors::success));
    m_progress->setFixedHeight(10);
    contentLayout()->setSpacing(16);
    contentLayout()->addWidget(new AppSectionHeader(QStringLiteral("Rent Collection")));
    m_progress->setObjectName(QStringLiteral("collectionProgress"));
    contentLayout()->addWidget(m_progress);

    const qint64 percent = collectionPercent(summary.collectedThisMonth, summary.dueThisMonth);
    auto* figures = new QGridLayout;
    figures->setHorizontalSpacing(16);
    figures->setVerticalSpacing(12);
    figures->addWidget(stat(QStringLiteral("Expected"), formatWholeRupees(summary.dueThisMonth), AppColors::ink), 0, 0);
    figures->addWidget(
        stat(QStringLiteral("Collected"), formatWholeRupees(summary.collectedThisMonth), AppColors::success), 0, 1);
    figures->addWidget(
        stat(QStringLiteral("Pending"), formatWholeRupees(summary.pendingOutstanding), AppColors::warning), 1, 0);
    figures->addWidget(stat(QStringLiteral("Collection"), QString::number(percent) + QLatin1Char('%'), AppColors::ink),
                       1, 1);
    contentLayout()->addLayout(figures);
    contentLayout()->addStretch(1);
}

QString CollectionProgressCard::figure(const QString& label) const
{
    for (QWidget* box : findChildren<QWidget*>(QStringLiteral("collectionStat"))) {
        if (box->property("label").toString() == label) {
            return box->findChild<QLabel*>(QStringLiteral("collectionStatValue"))->text();
        }
    }
    return {};
}
