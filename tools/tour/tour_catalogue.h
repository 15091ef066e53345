#pragma once

#include "tour_seed.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class TourStage;

// One state of one page or dialog that the tour shows: every destination page, pushed page and
// dialog in its main states (empty, loading, one row, many rows, load error, field errors).
struct TourState {
    QString page;  // "rent-overview", "unit-form", ...
    QString state; // "one-row", "field-errors", ...
    // The workspace whose owner is signed in for it; none for the signed-out pages.
    std::optional<TourWorkspace> workspace;
    // Brings the stage's window, reset and signed in, into the state.
    std::function<void(TourStage&)> open;

    // "rent-overview--one-row": what the state's pictures are named by.
    QString name() const { return page + QStringLiteral("--") + state; }
};

// The widths every state is looked at in, each 800 pixels tall.
inline const QList<int> kTourWidths = {1280, 900, 536};

// Every state of the tour, those of one workspace after each other (the signed-out pages first), so
// that the tour signs in as few times as it can.
QList<TourState> tourStates();
