// Every state of the window tour, against the local back end, at each of the tour's widths: the
// window keeps its layout rules and its accessibility rules in all of them.

#include "app/ulmora_app.h"
#include "backend_gate.h"
#include "core/widgets/spinner.h"
#include "platform/clock/clock.h"
#include "platform/ui/route.h"
#include "production/supabase/supabase_initializer.h"
#include "support/await_task.h"
#include "support/live_client.h"
#include "tour_catalogue.h"
#include "tour_stage.h"
#include "window_rules.h"

#include <QTest>

#include <ctime>
#include <memory>

class LiveTestWindowTour : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Move-outs are dated by the local day and checked against the landlord's business day.
        qputenv("TZ", "Asia/Kolkata");
        tzset();
        Spinner::setAnimationsEnabled(false);
        m_gate = std::make_unique<BackendGate>(QUrl(LiveClient::autoConfirmUrl()));
        awaitTask(SupabaseInitializer::ensureInitialized(LiveClient::options(m_gate->url().toString())));
        m_stage = std::make_unique<TourStage>(seedTourWorkspaces(Clock::today()), *m_gate);
    }

    void cleanupTestCase() { m_stage.reset(); }

    void everyStateKeepsTheRules_data()
    {
        QTest::addColumn<int>("index");
        const QList<TourState> states = tourStates();
        for (qsizetype i = 0; i < states.size(); ++i)
            QTest::newRow(qPrintable(states[i].name())) << static_cast<int>(i);
    }

    void everyStateKeepsTheRules()
    {
        QFETCH(int, index);
        const TourState state = tourStates().at(index);
        m_stage->enter(state);
        QStringList faults;
        for (int width : kTourWidths) {
            m_stage->resize(width);
            QStringList found = WindowRules::layoutFaults(&m_stage->window(), m_stage->topRoute());
            found += WindowRules::accessibilityFaults(m_stage->topRoute());
            for (const QString& fault : found)
                faults << QStringLiteral("at %1 px: %2").arg(width).arg(fault);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

private:
    std::unique_ptr<BackendGate> m_gate;
    std::unique_ptr<TourStage> m_stage;
};

QTEST_MAIN(LiveTestWindowTour)
#include "live_test_window_tour.moc"
