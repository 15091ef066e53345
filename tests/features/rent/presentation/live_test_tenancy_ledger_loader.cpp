// The reads of a tenancy's ledger against the local back end, in the scope of a page of the window:
// what its signals tell of a load, a load replaced by a later one, and a tenant without a tenancy.

#include "features/rent/presentation/tenancy_ledger.h"
#include "features/rent/presentation/tenancy_ledger_loader.h"
#include "platform/ui/page.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/supabase_initializer.h"
#include "support/await_task.h"
#include "support/ledger_seed.h"
#include "support/live_sign_in.h"
#include "support/local_zone.h"
#include "support/page_test_window.h"

#include <QTest>

namespace {

constexpr int kTimeout = 30000;

// What a loader's signals told, in order.
struct Told {
    QStringList heard;

    explicit Told(TenancyLedgerLoader& loader)
    {
        QObject::connect(&loader, &TenancyLedgerLoader::loadStarted, &loader, [this] { heard << "started"; });
        QObject::connect(&loader, &TenancyLedgerLoader::loaded, &loader, [this] { heard << "loaded"; });
        QObject::connect(&loader, &TenancyLedgerLoader::loadFailed, &loader,
                         [this](const QString& message) { heard << QStringLiteral("failed: ") + message; });
        QObject::connect(&loader, &TenancyLedgerLoader::paymentDetailsArrived, &loader, [this] { heard << "details"; });
    }
};

} // namespace

class LiveTestTenancyLedgerLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        useIndiaAsLocalZone();
        m_owner = LiveSignIn::sharedOwner(QStringLiteral("tenancy-ledger-loader"));
        const QString ws = m_owner.workspaceId;
        // Starts tomorrow, so the back end books no rent of its own for it.
        m_seed = LedgerSeed::addTenancy(ws, LedgerSeed::businessToday().addDays(1), 1200000);
        SupabaseRentChargeRepository rentCharges(SupabaseInitializer::client());
        awaitTask(rentCharges.createRentCharge(ws, m_seed.tenancyId, 1200000, QDate(2025, 2, 5)));
        awaitTask(rentCharges.createRentCharge(ws, m_seed.tenancyId, 1200000, QDate(2025, 1, 5)));
        SupabasePaymentRepository payments(SupabaseInitializer::client());
        for (int i = 0; i < 2; ++i) {
            awaitTask(payments.recordPaymentWithAllocations(ws, m_seed.tenancyId, 100000 + i, PaymentMethod::upi,
                                                            QDateTime(QDate(2025, 1, 10 + i), QTime(10, 0)), {}, {}));
        }
    }

    void cleanup()
    {
        if (m_window)
            closeEverything(*m_window);
        m_window.reset();
    }

    // Two loads one after the other: both start, the first is dropped, the second brings the ledger
    // and then the details of each payment.
    void aLaterLoadReplacesOneUnderWay()
    {
        Page* page = openPage();
        auto* loader = new TenancyLedgerLoader(page->tasks(), m_owner.workspaceId, LedgerSeed::tenantOf(m_seed), page);
        Told told(*loader);
        loader->load();
        loader->load();
        QTRY_COMPARE_WITH_TIMEOUT(loader->paymentDetails().size(), 2, kTimeout);
        QVERIFY(WorkWaits::waitUntil(WorkWaits::noWorkLeft));
        QCOMPARE(told.heard, (QStringList{"started", "started", "loaded", "details", "details"}));
        QCOMPARE(loader->status(), PageLoadStatus::loaded);
        QCOMPARE(loader->readCount(), 2);
        const TenancyLedger& ledger = loader->ledger();
        QCOMPARE(ledger.rentCharges.size(), 2);
        QCOMPARE(ledger.rentCharges.first().dueDate, QDate(2025, 1, 5));
        QCOMPARE(ledger.payments.size(), 2);
        QCOMPARE(ledger.payments.first().amountMinorUnits, 100001);
    }

    void aTenantWithoutATenancyIsToldToSignIn()
    {
        Page* page = openPage();
        Tenant tenant = LedgerSeed::tenantOf(m_seed);
        tenant.activeTenancyId.reset();
        auto* loader = new TenancyLedgerLoader(page->tasks(), m_owner.workspaceId, tenant, page);
        Told told(*loader);
        loader->load();
        QCOMPARE(told.heard, (QStringList{"started", QStringLiteral("failed: Sign in to see rent.")}));
        QCOMPARE(loader->status(), PageLoadStatus::error);
        QCOMPARE(loader->errorText(), QString::fromUtf8(TenancyLedgerLoader::kSignInMessage));
    }

private:
    Page* openPage()
    {
        m_window = pageTestWindow();
        return pushLoaded(*m_window, std::make_unique<Page>());
    }

    LiveSignIn::Owner m_owner;
    LedgerSeed::Tenancy m_seed;
    std::unique_ptr<WindowLayers> m_window;
};

QTEST_MAIN(LiveTestTenancyLedgerLoader)
#include "live_test_tenancy_ledger_loader.moc"
