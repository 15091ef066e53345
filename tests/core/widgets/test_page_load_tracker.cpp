#include "core/widgets/error_state_card.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/page_load_tracker.h"

#include <QLabel>
#include <QTest>

Q_DECLARE_METATYPE(PageLoadStatus)
Q_DECLARE_METATYPE(LoadStateView::State)

class TestPageLoadTracker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aLaterReadReplacesAnEarlierOne()
    {
        PageLoadTracker load;
        const int first = load.start();
        const int second = load.start();
        QVERIFY(!load.isLatest(first));
        QVERIFY(load.isLatest(second));
    }

    void startingAReadClearsTheLastError()
    {
        PageLoadTracker load;
        load.start();
        load.setFailed(QStringLiteral("Could not load."));
        load.start();
        QCOMPARE(load.status(), PageLoadStatus::loading);
        QCOMPARE(load.errorText(), QString());
    }

    void theErrorShowsOnlyAfterAFailedRead()
    {
        PageLoadTracker load;
        load.start();
        QVERIFY(!load.shownError());
        load.setFailed(QStringLiteral("Could not load."));
        QCOMPARE(load.shownError().value_or(QString()), QStringLiteral("Could not load."));
        load.start();
        load.setLoaded();
        QVERIFY(!load.shownError());
    }

    void viewShowsTheStatus_data()
    {
        QTest::addColumn<PageLoadStatus>("status");
        QTest::addColumn<LoadStateView::State>("state");
        QTest::addColumn<QString>("error");
        QTest::newRow("loading") << PageLoadStatus::loading << LoadStateView::State::loading << QString();
        QTest::newRow("error") << PageLoadStatus::error << LoadStateView::State::error
                               << QStringLiteral("Could not load.");
        QTest::newRow("loaded") << PageLoadStatus::loaded << LoadStateView::State::content << QString();
    }

    void viewShowsTheStatus()
    {
        QFETCH(PageLoadStatus, status);
        QFETCH(LoadStateView::State, state);
        QFETCH(QString, error);
        PageLoadTracker load;
        load.start();
        if (status == PageLoadStatus::error) {
            load.setFailed(error);
        } else if (status == PageLoadStatus::loaded) {
            load.setLoaded();
        }
        LoadStateView view;
        auto* content = new QLabel(QStringLiteral("content"));
        view.setContent(content);
        // The view starts in another state than the one expected, so that each row sees it change.
        if (status == PageLoadStatus::loading) {
            view.showContent();
        }
        showLoadTracker(view, load);
        QCOMPARE(view.state(), state);
        if (state == LoadStateView::State::error) {
            QCOMPARE(view.errorCard()->message(), error);
        }
        QCOMPARE(view.currentWidget() == content, state == LoadStateView::State::content);
    }
};

QTEST_MAIN(TestPageLoadTracker)
#include "test_page_load_tracker.moc"
