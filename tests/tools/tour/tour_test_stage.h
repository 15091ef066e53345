#pragma once

// What the tests of the window tour share: the stage, signed in to the local back end that confirms
// sign-ups at once with the tour's workspaces seeded, and one row of data per state of the tour.

#include "backend_gate.h"
#include "core/widgets/spinner.h"
#include "platform/clock/clock.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"
#include "support/local_zone.h"
#include "tour_catalogue.h"
#include "tour_stage.h"

#include <QTest>

#include <memory>

class TourTestStage {
public:
    void start()
    {
        // Move-outs are dated by the local day and checked against the landlord's business day.
        useIndiaAsLocalZone();
        Spinner::setAnimationsEnabled(false);
        m_gate = std::make_unique<BackendGate>(QUrl(LiveClient::autoConfirmUrl()));
        LiveSignIn::startShared(m_gate->url().toString());
        m_stage = std::make_unique<TourStage>(seedTourWorkspaces(Clock::today()), *m_gate);
    }

    void stop() { m_stage.reset(); }

    TourStage& stage() const { return *m_stage; }
    BackendGate& gate() const { return *m_gate; }

    // The column "index" and a row named by each state of the tour.
    static void addStateRows()
    {
        QTest::addColumn<int>("index");
        const QList<TourState> states = tourStates();
        for (qsizetype i = 0; i < states.size(); ++i)
            QTest::newRow(qPrintable(states[i].name())) << static_cast<int>(i);
    }

private:
    std::unique_ptr<BackendGate> m_gate;
    std::unique_ptr<TourStage> m_stage;
};
