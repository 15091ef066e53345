#pragma once

#include "app/navigation/app_destination.h"
#include "platform/ui/page.h"

// A destination whose page is not there yet: its title on an otherwise plain page.
class DestinationPlaceholderPage : public Page {
    Q_OBJECT
public:
    explicit DestinationPlaceholderPage(AppDestinationId destination, bool showTitle = true, QWidget* parent = nullptr);

    AppDestinationId destination() const { return m_destination; }

private:
    AppDestinationId m_destination;
};
