#include "app/navigation/destination_placeholder_page.h"

#include "app/theme/app_colors.h"

#include <QLabel>
#include <QVBoxLayout>

DestinationPlaceholderPage::DestinationPlaceholderPage(AppDestinationId destination, bool showTitle, QWidget* parent)
    : Page(parent)
    , m_destination(destination)
{
    setObjectName(QStringLiteral("destinationPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 28);
    if (showTitle) {
        auto* title = new QLabel(appDestination(destination).label);
        title->setObjectName(QStringLiteral("pageTitle"));
        QFont font = title->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.7);
        title->setFont(font);
        title->setStyleSheet(QStringLiteral("color: %1;").arg(color(AppColors::ink).name()));
        layout->addWidget(title);
    }
    layout->addStretch(1);
}
