// The closed tenancies with balance page against the local back end.

#include "core/widgets/app_card.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/load_state_view.h"
#include "features/rent/presentation/closed_tenancies_with_balance_screen.h"
#include "features/rent/presentation/record_payment_dialog.h"
#include "platform/clock/clock.h"
#include "platform/ui/navigator.h"
#include "production/supabase/repositories/supabase_other_charge_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/supabase_initializer.h"

#include "support/await_task.h"
#include "support/ledger_seed.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"
#include "support/page_test_window.h"

#include <QLabel>
#include <QTest>

namespace {

constexpr int kTimeout = 30000;

void endTenancy(const QString& tenancyId, const QDate& end)
{
    LiveClient::runSql(
        QStringLiteral("update public.tenancies set state = 'ended', end_date = :'end' where id = :'tn'"),
        {{QStringLiteral("tn"), tenancyId}, {QStringLiteral("end"), end.toString(Qt::ISODate)}});
}

} // namespace

class LiveTestClosedTenanciesWithBalanceScreen : public QObject {
    Q_OBJECT

    LiveSignIn::Owner m_owner;
    std::unique_ptr<WindowLayers> m_layers;

    ClosedTenanciesWithBalanceScreen* open()
    {
        auto page = std::make_unique<ClosedTenanciesWithBalanceScreen>(m_owner.workspaceId);
        ClosedTenanciesWithBalanceScreen* screen = page.get();
        m_layers->navigator()->push<bool>(std::move(page));
        return screen;
    }

    const ClosedTenancyBalance* entryOf(ClosedTenanciesWithBalanceScreen* screen, const QString& tenancyId)
    {
        for (const ClosedTenancyBalance& entry : screen->entries()) {
            if (entry.tenancy.id == tenancyId)
                return &entry;
        }
        return nullptr;
    }

    // The shown card of the tenant named `name`.
    static AppCard* cardOf(ClosedTenanciesWithBalanceScreen* screen, const QString& name)
    {
        for (AppCard* card : screen->findChildren<AppCard*>(QStringLiteral("closedTenancyCard"))) {
            if (card->isVisibleTo(screen) &&
                card->findChild<QLabel*>(QStringLiteral("closedTenantName"))->text() == name)
                return card;
        }
        return nullptr;
    }

    // Taps the tenant's card and records `amount` rupees in the record payment dialog.
    void pay(ClosedTenanciesWithBalanceScreen* screen, const QString& amount)
    {
        AppCard* card = cardOf(screen, QStringLiteral("Asha Rao"));
        QVERIFY(card);
        QTest::mouseClick(card, Qt::LeftButton);
        RecordPaymentDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = m_layers->findChild<RecordPaymentDialog*>()) && dialog->isShown(), kTimeout);
        dialog->amountField()->setText(amount);
        dialog->submit();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_owner = LiveSignIn::sharedOwner(QStringLiteral("closed-tenancies"));
        m_layers = pageTestWindow();
    }

    void cleanupTestCase() { m_layers.reset(); }

    void nothingOwedShowsTheEmptyState()
    {
        ClosedTenanciesWithBalanceScreen* screen = open();
        QTRY_COMPARE_WITH_TIMEOUT(screen->status(), ClosedTenanciesWithBalanceScreen::LoadStatus::loaded, kTimeout);
        auto* view = screen->findChild<LoadStateView*>();
        QCOMPARE(view->state(), LoadStateView::State::empty);
        QCOMPARE(view->emptyState()->message(), QStringLiteral("No ended tenancies have any outstanding balance."));
        screen->dismiss();
    }

    void endedTenanciesThatOweAreListedAndCollected()
    {
        SupabaseClient& client = SupabaseInitializer::client();
        SupabaseRentChargeRepository rentCharges(client);
        SupabaseOtherChargeRepository otherCharges(client);
        SupabasePaymentRepository payments(client);
        const QDate start = Clock::today().addMonths(-3);
        // The last day of the cycle charged below: the end owes that cycle in full and nothing more.
        const QDate end = start.addMonths(2).addDays(-1);

        const auto owing = LedgerSeed::addTenancy(m_owner.workspaceId, start, 500000);
        const RentCharge rent =
            awaitTask(rentCharges.createRentCharge(m_owner.workspaceId, owing.tenancyId, 500000, start.addMonths(1)));
        const OtherCharge paint = awaitTask(otherCharges.createOtherCharge(
            m_owner.workspaceId, owing.tenancyId, QStringLiteral("Paint"), 1, start.addMonths(1)));

        const auto paidUp = LedgerSeed::addTenancy(m_owner.workspaceId, start, 500000);
        const RentCharge paid =
            awaitTask(rentCharges.createRentCharge(m_owner.workspaceId, paidUp.tenancyId, 500000, start.addMonths(1)));
        awaitTask(payments.recordPaymentWithAllocations(m_owner.workspaceId, paidUp.tenancyId, 500000,
                                                        PaymentMethod::upi, QDateTime(start.addMonths(1), QTime(9, 0)),
                                                        std::nullopt, {{PayableChargeType::rent, paid.id, 500000}}));

        const auto stillActive = LedgerSeed::addTenancy(m_owner.workspaceId, start, 500000);
        awaitTask(rentCharges.createRentCharge(m_owner.workspaceId, stillActive.tenancyId, 500000, start.addMonths(1)));

        const auto archived = LedgerSeed::addTenancy(m_owner.workspaceId, start, 700000);
        awaitTask(rentCharges.createRentCharge(m_owner.workspaceId, archived.tenancyId, 700000, start.addMonths(1)));

        for (const QString& id : {owing.tenancyId, paidUp.tenancyId, archived.tenancyId})
            endTenancy(id, end);
        LiveClient::runSql(QStringLiteral("update public.units set archived_at = now() where id = :'u';\n"
                                          "update public.tenants set archived_at = now() where id = :'t';\n"),
                           {{QStringLiteral("u"), archived.unitId}, {QStringLiteral("t"), archived.tenantId}});

        ClosedTenanciesWithBalanceScreen* screen = open();
        QTRY_COMPARE_WITH_TIMEOUT(screen->status(), ClosedTenanciesWithBalanceScreen::LoadStatus::loaded, kTimeout);
        QCOMPARE(screen->entries().size(), 2);
        QVERIFY(!entryOf(screen, paidUp.tenancyId));
        QVERIFY(!entryOf(screen, stillActive.tenancyId));
        const ClosedTenancyBalance* unknown = entryOf(screen, archived.tenancyId);
        QVERIFY(unknown);
        QCOMPARE(unknown->tenantName, QStringLiteral("Unknown tenant"));
        QCOMPARE(unknown->propertyName + QStringLiteral(" • ") + unknown->unitLabel, QStringLiteral(" • "));
        const ClosedTenancyBalance* owed = entryOf(screen, owing.tenancyId);
        QVERIFY(owed);
        QCOMPARE(owed->tenantName, QStringLiteral("Asha Rao"));
        QCOMPARE(owed->totalOutstandingMinorUnits, 500001);
        QCOMPARE(owed->items.size(), 2);

        // Part of the rent paid through the dialog, which fills the rent first; the paint stays open.
        pay(screen, QStringLiteral("2000"));
        QTRY_VERIFY_WITH_TIMEOUT(entryOf(screen, owing.tenancyId) &&
                                     entryOf(screen, owing.tenancyId)->totalOutstandingMinorUnits == 300001,
                                 kTimeout);
        QCOMPARE(awaitTask(payments.getPayments(m_owner.workspaceId, owing.tenancyId)).size(), 1);

        // Paying the rest removes the tenancy from the list.
        pay(screen, QStringLiteral("3000.01"));
        QTRY_VERIFY_WITH_TIMEOUT(screen->status() == ClosedTenanciesWithBalanceScreen::LoadStatus::loaded &&
                                     !entryOf(screen, owing.tenancyId),
                                 kTimeout);
        QCOMPARE(screen->entries().size(), 1);
        screen->dismiss();
    }
};

QTEST_MAIN(LiveTestClosedTenanciesWithBalanceScreen)
#include "live_test_closed_tenancies_with_balance_screen.moc"
