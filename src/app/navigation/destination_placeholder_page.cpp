#include "app/navigation/destination_placeholder_page.h"

#include "core/widgets/page_header.h"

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
        layout->addWidget(pageTitleLabel(appDestination(destination).label));
    }
    layout->addStretch(1);
}
