// The rent accounting repositories of a page against the local back end: a loader still running
// when its page (and the page's repositories) is gone must finish on repositories that still exist.

#include "production/supabase/rent_accounting_repositories.h"
#include "support/await_task.h"
#include "support/ledger_seed.h"
#include "support/live_sign_in.h"

#include <QTest>

class LiveTestRentAccountingRepositories : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aRunningLoadOutlivesItsPage()
    {
        const LiveSignIn::Owner owner = LiveSignIn::sharedOwner(QStringLiteral("accounting"));
        LedgerSeed::addTenancy(owner.workspaceId, QDate(2024, 1, 1), 1000000);
        LedgerSeed::addVacantUnit(owner.workspaceId);

        auto repositories = std::make_unique<RentAccountingRepositories>();
        std::shared_ptr<RentAccountingLoader> loader = repositories->loader();
        QVERIFY(loader);
        // The load starts at once and waits on its first request; the page goes meanwhile, while the
        // load that holds the loader goes on.
        QCoro::Task<DashboardData> load = loader->loadDashboardData(owner.workspaceId);
        repositories.reset();
        const DashboardData data = awaitTask(std::move(load));
        QCOMPARE(data.summary.totalUnits, 2);
        QCOMPARE(data.summary.occupiedUnits, 1);
    }
};

QTEST_MAIN(LiveTestRentAccountingRepositories)
#include "live_test_rent_accounting_repositories.moc"
