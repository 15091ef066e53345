#include "tour_catalogue.h"

#include "tour_states.h"

#include <algorithm>

QList<TourState> tourStates()
{
    QList<TourState> states;
    addPortfolioStates(states);
    addRentStates(states);
    addCloseOutStates(states);
    addUtilityStates(states);
    addReportStates(states);
    std::stable_sort(states.begin(), states.end(), [](const TourState& a, const TourState& b) {
        const auto order = [](const TourState& s) { return s.workspace ? static_cast<int>(*s.workspace) : -1; };
        return order(a) < order(b);
    });
    return states;
}
