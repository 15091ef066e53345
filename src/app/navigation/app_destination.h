#pragma once

#include <QList>
#include <QString>

// The shell's destinations, in the sidebar's order (settings at its foot).
enum class AppDestinationId { dashboard, properties, units, tenants, rent, reports, settings };

// One destination: its label and its symbol, outlined, and filled when selected.
struct AppDestination {
    AppDestinationId id;
    QString label;
    QString symbol;
    QString selectedSymbol;
};

const AppDestination& appDestination(AppDestinationId id);

// The destinations of the sidebar's scrolling list: all but settings, in order.
QList<AppDestinationId> sidebarListDestinations();
