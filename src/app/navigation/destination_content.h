#pragma once

#include "app/navigation/app_destination.h"

#include <memory>

class Page;

// The page of a destination, made afresh.
std::unique_ptr<Page> destinationContent(AppDestinationId destination, bool showTitle = true);
