// The tenant credits page and a credit's detail page with its refund dialog, against the local
// back end. The credit comes from a real move-out settlement of rent paid ahead.

#include "core/widgets/app_button.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/load_state_view.h"
#include "features/rent/presentation/tenant_credit_card.h"
#include "features/rent/presentation/tenant_credit_detail_screen.h"
#include "features/rent/presentation/tenant_credit_refund_dialog.h"
#include "features/rent/presentation/tenant_credits_screen.h"
#include "platform/clock/clock.h"
#include "platform/ui/navigator.h"
#include "platform/ui/window_layers.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_tenancy_settlement_repository.h"
#include "production/supabase/repositories/supabase_tenant_credit_repository.h"
#include "production/supabase/supabase_initializer.h"

#include "support/await_task.h"
#include "support/ledger_seed.h"
#include "support/live_sign_in.h"
#include "support/page_test_window.h"
#include "support/program_clock.h"

#include <QLabel>
#include <QTest>

namespace {

// Takes a tenant's credit from an empty list through its issue, two refunds and its move to the
// refunded section, with real calls to a running back end. Qt Test runs the private slots in the
// order they are declared, and that order matters: the empty-list test needs a workspace without
// credits, and the next test creates one there. The tests write rent, payment and settlement
// through repositories, then read the result from pages pushed on one shared window. Pages load
// asynchronously, so the tests poll for a state, up to the 30 seconds set here, before they read
// anything.
constexpr int kTimeout = 30000;

// Gives "(none)" for a label that was not found, so a comparison can assert that a caption is
// absent, and a missing label fails the comparison instead of dereferencing null.
QString labelText(QWidget* parent, const QString& name)
{
    QLabel* label = shownChild<QLabel>(parent, name);
    return label ? label->text() : QStringLiteral("(none)");
}

} // namespace

class LiveTestTenantCreditScreens : public QObject {
    Q_OBJECT

    LiveSignIn::Owner m_owner;
    // Shared by the tests, so each one dismisses the pages it pushed before it ends.
    std::unique_ptr<WindowLayers> m_layers;
    // Amount in paise that the settlement reported; later totals and refund texts are worked out
    // from it.
    qint64 m_credit = 0;
    QString m_tenancyId;
    // Optional so that the override can begin in initTestCase and end in cleanupTestCase, not last
    // as long as the test object.
    std::optional<ClockOverride> m_clock;

    // Searches the window anew on each call, because a closed dialog may be deleted and a kept
    // pointer would then dangle. Gives null when there is none, and can also find one that is
    // hidden.
    TenantCreditRefundDialog* refundDialog() const { return m_layers->findChild<TenantCreditRefundDialog*>(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_owner = LiveSignIn::sharedOwner(QStringLiteral("credit-pages"));
        m_clock.emplace(ProgramClock::onBusinessDay());
        m_layers = pageTestWindow(QSize(900, 800));
    }

    void cleanupTestCase()
    {
        // The window goes first, so its pages are destroyed while the clock override is still in
        // place.
        m_layers.reset();
        m_clock.reset();
    }

    void noCreditsShowTheEmptyState()
    {
        auto page = std::make_unique<TenantCreditsScreen>(m_owner.workspaceId);
        // The raw pointer is taken before the move, since ownership passes to the navigator and
        // page can't be used afterwards.
        TenantCreditsScreen* screen = page.get();
        m_layers->navigator()->push<bool>(std::move(page));
        QTRY_COMPARE_WITH_TIMEOUT(screen->status(), TenantCreditsScreen::LoadStatus::loaded, kTimeout);
        auto* view = screen->findChild<LoadStateView*>();
        QCOMPARE(view->state(), LoadStateView::State::empty);
        QCOMPARE(view->emptyState()->message(), QStringLiteral("No tenant credits are currently owed."));
        screen->dismiss();
    }

    // Rent paid in full for the month, moving out on its first day: the rest of the month's rent
    // becomes the tenant's credit.
    void aCreditIsListedRefundedInPartsAndMovesToFullyRefunded()
    {
        SupabaseClient& client = SupabaseInitializer::client();
        const QDate today = Clock::today();
        const QDate monthStart(today.year(), today.month(), 1);
        // In paise: 31,000 rupees.
        const qint64 rent = 3100000;
        const auto tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, monthStart.addMonths(-1), rent, 1);
        m_tenancyId = tenancy.tenancyId;
        SupabaseRentChargeRepository rentCharges(client);
        SupabasePaymentRepository payments(client);
        SupabaseTenancySettlementRepository settlements(client);
        // The charge must exist before the payment, whose allocation names it by id.
        const RentCharge current =
            awaitTask(rentCharges.createRentCharge(m_owner.workspaceId, tenancy.tenancyId, rent, monthStart));
        // Payment and allocation are both the full rent, so nothing of the charge stays unpaid and
        // nothing of the payment is left unallocated.
        awaitTask(payments.recordPaymentWithAllocations(m_owner.workspaceId, tenancy.tenancyId, rent,
                                                        PaymentMethod::bank, QDateTime(monthStart, QTime(10, 0)),
                                                        std::nullopt, {{PayableChargeType::rent, current.id, rent}}));
        // The amount is taken from the settlement's answer and not computed here, so the checks
        // below hold whatever the length of the month.
        m_credit = awaitTask(settlements.settleMoveOut(m_owner.workspaceId, tenancy.tenancyId, monthStart, {}))
                       .tenantCreditIssuedMinorUnits;
        // More than 1,000 rupees, so the first small refund further down is sure to leave a
        // remainder for the second.
        QVERIFY(m_credit > 100000);

        auto page = std::make_unique<TenantCreditsScreen>(m_owner.workspaceId);
        TenantCreditsScreen* list = page.get();
        m_layers->navigator()->push<bool>(std::move(page));
        QTRY_COMPARE_WITH_TIMEOUT(list->status(), TenantCreditsScreen::LoadStatus::loaded, kTimeout);
        QCOMPARE(list->activeEntries().size(), 1);
        QCOMPARE(list->refundedEntries().size(), 0);
        // The size check above returns from the test on failure, so front() never meets an empty
        // list. The entry is a copy and stays usable when the list reloads.
        const TenantCreditListItem entry = list->activeEntries().front();
        QCOMPARE(entry.tenantName, QStringLiteral("Asha Rao"));
        QCOMPARE(entry.remainingMinorUnits, m_credit);
        QCOMPARE(labelText(list, QStringLiteral("creditPlace")), QStringLiteral("Lake View • A-101"));
        QCOMPARE(labelText(list, QStringLiteral("activeCaption")), QStringLiteral("Active credits"));
        QCOMPARE(labelText(list, QStringLiteral("refundedCaption")), QStringLiteral("(none)"));

        // The card opens the credit's detail page.
        auto* card = list->findChild<TenantCreditCard*>();
        QTest::mouseClick(card, Qt::LeftButton);
        TenantCreditDetailScreen* detail = nullptr;
        // The macro evaluates its expression again on each try, so the assignment inside it
        // repeats the search until the page appears.
        QTRY_VERIFY_WITH_TIMEOUT((detail = m_layers->findChild<TenantCreditDetailScreen*>()) != nullptr, kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(detail->status(), TenantCreditDetailScreen::LoadStatus::loaded, kTimeout);
        QCOMPARE(detail->totals().issued, m_credit);
        QCOMPARE(labelText(detail, QStringLiteral("creditSource")), QStringLiteral("Created from Move-Out Settlement"));
        QCOMPARE(detail->findChildren<QWidget*>(QStringLiteral("creditTransactionRow")).size(), 1);

        // The dialog refuses what is not an amount or more than remains, and sends nothing.
        detail->findChild<AppButton*>(QStringLiteral("refundButton"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(refundDialog() != nullptr, kTimeout);
        TenantCreditRefundDialog* dialog = refundDialog();
        const double remainingRupees = static_cast<double>(m_credit) / 100.0;
        // QString() clears the field, so blank is tried as well. Each submit is awaited so that
        // the error read next belongs to this text.
        for (const QString& text : {QStringLiteral("0"), QStringLiteral("-3"), QStringLiteral("abc"), QString()}) {
            dialog->amountField()->setText(text);
            awaitTask(dialog->submit());
            QCOMPARE(dialog->amountField()->errorText(), QStringLiteral("Enter a valid amount"));
        }
        // One paisa more than remains. With a credit of 3,000,000 paise the text would be
        // 30000.01.
        dialog->amountField()->setText(QString::number(remainingRupees + 0.01, 'f', 2));
        awaitTask(dialog->submit());
        QCOMPARE(dialog->amountField()->errorText(),
                 QStringLiteral("That's more than this credit's remaining balance."));
        // Asks the back end and not the page: one transaction, the issuing, shows that none of the
        // five refused submits was recorded.
        QCOMPARE(awaitTask(SupabaseTenantCreditRepository(client).getTransactions(entry.credit.id)).size(), 1);

        // 10.125 rupees is sent as 1,013 paise; a note of spaces is no reason.
        dialog->amountField()->setText(QStringLiteral("10.125"));
        dialog->noteField()->setText(QStringLiteral("   "));
        dialog->submit();
        // Either outcome counts as closed: the dialog is deleted, or it is still in the window but
        // hidden.
        QTRY_VERIFY_WITH_TIMEOUT(refundDialog() == nullptr || !refundDialog()->isShown(), kTimeout);
        // The new total is awaited before the status, because the status may still read loaded
        // from before the refund.
        QTRY_COMPARE_WITH_TIMEOUT(detail->totals().refunded, 1013, kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(detail->status(), TenantCreditDetailScreen::LoadStatus::loaded, kTimeout);
        QCOMPARE(detail->transactions().front().reason, std::nullopt);
        // History runs oldest first: the issuing, then the refund.
        const QList<QWidget*> rows = detail->findChildren<QWidget*>(QStringLiteral("creditTransactionRow"));
        QStringList titles;
        for (QWidget* row : rows) {
            // Rows replaced by the reload may still be children of the page, so hidden ones are
            // left out. isVisibleTo looks at visibility relative to the page, not at whether the
            // window is on screen.
            if (row->isVisibleTo(detail))
                titles.append(row->findChild<QLabel*>(QStringLiteral("transactionTitle"))->text());
        }
        QCOMPARE(titles, (QStringList{QStringLiteral("Credit issued"), QStringLiteral("Refund to tenant")}));

        // The rest of the credit, with a note.
        detail->findChild<AppButton*>(QStringLiteral("refundButton"))->click();
        // Finding a dialog is not enough here, as the first one may linger hidden; it must also be
        // shown. The pointer is then fetched again.
        QTRY_VERIFY_WITH_TIMEOUT(refundDialog() != nullptr && refundDialog()->isShown(), kTimeout);
        dialog = refundDialog();
        // Exactly what is left after the first refund: for 3,000,000 paise, 2,998,987 remain and
        // the text is 29989.87.
        dialog->amountField()->setText(QString::number(static_cast<double>(m_credit - 1013) / 100.0, 'f', 2));
        dialog->noteField()->setText(QStringLiteral("Paid back by UPI"));
        dialog->submit();
        QTRY_COMPARE_WITH_TIMEOUT(detail->totals().remaining(), 0, kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(detail->credit()->state, TenantCreditState::refunded, kTimeout);
        // A credit with nothing left has no refund button in the page at all, not merely a hidden
        // one.
        QCOMPARE(detail->findChild<AppButton*>(QStringLiteral("refundButton")), nullptr);

        // Back on the list, the credit is under "Fully refunded" only.
        detail->dismiss();
        // The entry is awaited first: the list was already loaded before the refunds, so its
        // status alone could pass on old data.
        QTRY_COMPARE_WITH_TIMEOUT(list->refundedEntries().size(), 1, kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(list->status(), TenantCreditsScreen::LoadStatus::loaded, kTimeout);
        QCOMPARE(list->activeEntries().size(), 0);
        QCOMPARE(list->refundedEntries().front().remainingMinorUnits, 0);
        QCOMPARE(labelText(list, QStringLiteral("activeCaption")), QStringLiteral("(none)"));
        QCOMPARE(labelText(list, QStringLiteral("refundedCaption")), QStringLiteral("Fully refunded"));
        QCOMPARE(list->findChild<AppStatusBadge*>(QStringLiteral("creditBadge"))->text(), QStringLiteral("Refunded"));
        list->dismiss();
    }

    void aTenancyWithoutACreditIsNotFound()
    {
        // No settlement is made for this tenancy, so it has no credit. The page is given the
        // tenancy's id and has to end in its error state.
        const auto tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, Clock::today().addDays(-40), 100000);
        auto page = std::make_unique<TenantCreditDetailScreen>(m_owner.workspaceId, tenancy.tenancyId,
                                                               QStringLiteral("Asha Rao"), QString(), QString());
        TenantCreditDetailScreen* detail = page.get();
        m_layers->navigator()->push<bool>(std::move(page));
        QTRY_COMPARE_WITH_TIMEOUT(detail->status(), TenantCreditDetailScreen::LoadStatus::error, kTimeout);
        QCOMPARE(detail->errorText(), std::optional<QString>(QStringLiteral("This tenant credit could not be found.")));
        detail->dismiss();
    }
};

// Supplies main with a QApplication. The include after it brings in the meta-object code that a
// Q_OBJECT class defined in a .cpp file needs.
QTEST_MAIN(LiveTestTenantCreditScreens)
#include "live_test_tenant_credit_screens.moc"
