#pragma once

#include "app/navigation/app_destination.h"
#include "platform/ui/page.h"
#include "tour_catalogue.h"

#include <QString>

#include <functional>
#include <optional>

#include <stdexcept>

// The parts of the catalogue, one per area of the program.
void addPortfolioStates(QList<TourState>& states);
void addRentStates(QList<TourState>& states);
void addCloseOutStates(QList<TourState>& states);
void addUtilityStates(QList<TourState>& states);
void addReportStates(QList<TourState>& states);

// Adds a state of `page` on `workspace` (none for a signed-out page).
inline void addState(QList<TourState>& states, const char* page, const char* state,
                     std::optional<TourWorkspace> workspace, std::function<void(TourStage&)> open)
{
    states << TourState{QString::fromLatin1(page), QString::fromLatin1(state), workspace, std::move(open)};
}

// A destination page empty, with one row, with many rows, loading and failing to load.
void addDestinationStates(QList<TourState>& states, const QString& page, AppDestinationId destination);

// The page as the kind a state expects it to be.
template <class P>
P* requirePage(Page* page)
{
    auto* typed = qobject_cast<P*>(page);
    if (!typed)
        throw std::runtime_error(std::string("The tour expected another page than ") +
                                 (page ? page->metaObject()->className() : "none"));
    return typed;
}
