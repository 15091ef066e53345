// Every state of the window tour, against the local back end, at each of the tour's widths: the
// window keeps its layout rules and its accessibility rules in all of them.

#include "app/ulmora_app.h"
#include "platform/ui/route.h"
#include "tour_test_stage.h"
#include "window_rules.h"

#include <QTest>

class LiveTestWindowTour : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { m_tour.start(); }

    void cleanupTestCase() { m_tour.stop(); }

    void everyStateKeepsTheRules_data() { TourTestStage::addStateRows(); }

    void everyStateKeepsTheRules()
    {
        QFETCH(int, index);
        const TourState state = tourStates().at(index);
        m_tour.stage().enter(state);
        QStringList faults;
        for (int width : kTourWidths) {
            m_tour.stage().resize(width);
            QStringList found = WindowRules::layoutFaults(&m_tour.stage().window(), m_tour.stage().topRoute());
            found += WindowRules::accessibilityFaults(m_tour.stage().topRoute());
            for (const QString& fault : found)
                faults << QStringLiteral("at %1 px: %2").arg(width).arg(fault);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

private:
    TourTestStage m_tour;
};

QTEST_MAIN(LiveTestWindowTour)
#include "live_test_window_tour.moc"
