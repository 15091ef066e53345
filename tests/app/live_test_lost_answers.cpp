// The writes of the pages through a line that loses answers, against the local back end.
//
// The program's client talks to the back end through a proxy that lets the back end do a write and
// loses its answer. For every write of the table, with its real page and dialog:
//   * the answer is dropped before its first byte: the network layer sends the request again by
//     itself, the back end answers it with what it booked, and the dialog closes as after a plain
//     save;
//   * the answer is cut after its head (nothing is sent again): the dialog keeps its values and
//     says the write may be saved; pressed again it finishes the same write;
//   * the same, but the landlord leaves the dialog: the page reloads and shows what was booked.
// Each time the back end holds exactly one row, and the page shows it.
//
// Then the move-out, whose answer is lost, ends in the result view with the booked figures and
// its statement; and a payment refused because another window paid the charge meanwhile reloads
// the page's and the dialog's charges and says so.

#include "app/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/form_error_label.h"
#include "core/widgets/spinner.h"
#include "features/rent/presentation/add_other_charge_dialog.h"
#include "features/rent/presentation/add_rent_charge_dialog.h"
#include "features/rent/presentation/late_fee_rule_dialog.h"
#include "features/rent/presentation/move_out_settlement_screen.h"
#include "features/rent/presentation/payment_success_sheet.h"
#include "features/rent/presentation/record_payment_dialog.h"
#include "features/rent/presentation/tenancy_rent_screen.h"
#include "features/tenants/presentation/tenant_form_dialog.h"
#include "features/tenants/presentation/tenants_screen.h"
#include "platform/supabase/supabase_client.h"
#include "platform/ui/confirm_dialog.h"
#include "platform/ui/navigator.h"
#include "production/repositories/repository_failure.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_tenancy_settlement_repository.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"
#include "production/supabase/supabase_initializer.h"

#include "support/await_task.h"
#include "support/fault_proxy.h"
#include "support/ledger_seed.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"
#include "support/local_backend.h"
#include "support/page_test_window.h"
#include "support/program_clock.h"
#include "support/work_waits.h"

#include <QPointer>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

using WorkWaits::noWorkLeft;
using WorkWaits::waitUntil;

// What a row writes on: an active tenancy of its own, its tenant as the pages know it.
struct Target {
    // Each Target gets a fresh tenancy from newTarget, so SQL that counts by tenancy id does not
    // see rows booked for another target in the same workspace.
    LedgerSeed::Tenancy tenancy;
    Tenant tenant;
    QString tag; // in what the row writes, so that its rows are told from others'
};

} // namespace

// The client is signed in through the proxy, while LedgerSeed and LiveClient::runSql read and
// write the database by SQL. A test can therefore compare what a page believes with what was
// really booked. The table in rows() supplies the steps that differ per write; the test function
// supplies the fault, the waits and the row counts, so a new write needs a table entry and, for a
// new type of dialog, a branch in press().
class LiveTestLostAnswers : public QObject {
    Q_OBJECT

public:
    // One write of a page: `open` opens its page and dialog with the values filled in and returns
    // the dialog; `count` is the SQL that counts the rows the write makes for the target; `shown`
    // says the page on top shows the one row.
    struct Row {
        // Tells the proxy which request loses its answer. Plain table writes carry their HTTP
        // method, because with PostgREST a read of the same table uses the same path and differs
        // only in the method.
        QByteArray request;
        // The callbacks take the test object as an argument instead of capturing it, since the
        // table that holds them is static and is not tied to one instance.
        std::function<Route*(LiveTestLostAnswers&, const Target&)> open;
        // May use the variables :'ws', :'tenancy' and :'tag'; rowsOf binds these three and no
        // others.
        QString count;
        // Called again and again until it holds, so it must cope with a page that is still
        // reloading and return false then instead of reading half-loaded values.
        std::function<bool(LiveTestLostAnswers&, const Target&)> shown;
    };

private:
    // Declared before the window, so it is also destroyed after it: pages and their requests are
    // gone before the proxy they talk through.
    std::unique_ptr<FaultProxy> m_proxy;
    std::unique_ptr<WindowLayers> m_window;
    // Optional, so that the override starts in initTestCase and ends in cleanupTestCase and does
    // not span the object's whole life.
    std::optional<ClockOverride> m_clock;
    QString m_workspaceId;
    // Does not own the page. It turns null when the page is destroyed, so page() then returns null
    // instead of a dangling pointer.
    QPointer<Route> m_page;

    Navigator* navigator() const { return m_window->navigator(); }

    // Pushes a page and remembers it as the one a later `shown` check looks at. Opening a dialog
    // does not change m_page, so the page under the dialog can still be found.
    template <class P>
    P* pushLoaded(std::unique_ptr<P> page)
    {
        // Taken before the move, which leaves the unique_ptr empty.
        m_page = page.get();
        // The leading :: is needed: without it the name would find this member itself and not the
        // helper of the same name.
        return ::pushLoaded(*m_window, std::move(page));
    }
    // Gives null while the top route is not a D; several waits poll it for that reason.
    template <class D>
    D* topDialog() const
    {
        return topRouteAs<D>(*m_window);
    }
    // The share callback answers `shared` at once without sharing anything, so the page can be
    // built without a real share target.
    TenancyRentScreen* pushRentPage(const Target& target)
    {
        return pushLoaded(std::make_unique<TenancyRentScreen>(
            m_workspaceId, target.tenant,
            [](QString) -> QCoro::Task<DueShareOutcome> { co_return DueShareOutcome::shared; }));
    }
    // The page the row opened its dialog from.
    template <class P>
    P* page() const
    {
        // Null both when the page is gone and when the last page pushed is of another type; the
        // `shown` checks test for it first.
        return qobject_cast<P*>(m_page.data());
    }

    // Makes a tenancy that began 40 days before the test's today and looks up its tenant through
    // the repository, so that pages get the same Tenant value the program would load.
    Target newTarget(const QString& tag)
    {
        Target target;
        // Six characters of a fresh id make the tag differ between runs of one row. The "tenant"
        // row relies on this: it books a tenant under the tag and expects to count exactly one.
        target.tag = tag + QStringLiteral(" ") + LedgerSeed::unknownId().left(6);
        target.tenancy = LedgerSeed::addTenancy(m_workspaceId, Clock::today().addDays(-40), 1000000);
        for (const Tenant& tenant :
             awaitTask(SupabaseTenantRepository(SupabaseInitializer::client()).getTenants(m_workspaceId))) {
            // Matched by the active tenancy, as the workspace is shared by the tests and holds the
            // tenants of earlier targets too. With no match, target.tenant stays
            // default-constructed.
            if (tenant.activeTenancyId == target.tenancy.tenancyId)
                target.tenant = tenant;
        }
        return target;
    }

    // Asks the database and not the page, so it also sees a row whose answer the client never got.
    // A result that is no number reads as 0 and fails the comparison with 1.
    int rowsOf(const Row& row, const Target& target) const
    {
        return LedgerSeed::sqlValue(row.count, {{QStringLiteral("ws"), m_workspaceId},
                                                {QStringLiteral("tenancy"), target.tenancy.tenancyId},
                                                {QStringLiteral("tag"), target.tag}})
            .toInt();
    }

    // Submits through whatever each dialog offers: a submit() method, or the button where the form
    // is pressed by a click. A dialog type without a branch here is passed over silently, and the
    // test would then fail in the wait that follows.
    static void press(Route* dialog)
    {
        if (auto* d = qobject_cast<AddOtherChargeDialog*>(dialog))
            d->submit();
        else if (auto* d = qobject_cast<AddRentChargeDialog*>(dialog))
            d->submit();
        else if (auto* d = qobject_cast<LateFeeRuleDialog*>(dialog))
            d->submit();
        else if (auto* d = qobject_cast<RecordPaymentDialog*>(dialog))
            d->submit();
        else if (auto* d = qobject_cast<TenantFormDialog*>(dialog))
            d->submitButton()->click();
    }

    static const std::map<QString, Row>& rows();

    // A payment recorded opens its success sheet, which the landlord leaves.
    bool noWorkLeftOnceSheetsAreLeft() const
    {
        // The sheet can appear some time after the dialog closes, so this runs on each poll and
        // not once before the wait. Without it the sheet would stay on top of the page.
        if (auto* sheet = topDialog<PaymentSuccessSheet>())
            sheet->dismiss();
        return noWorkLeft();
    }

    void closeEverything() { ::closeEverything(*m_window); }

private Q_SLOTS:
    // The order matters. The proxy must exist before the client is started on its address, the
    // shared owner needs the started session, and the window comes last, once the clock is fixed,
    // so that pages read the same business day as the seeded dates.
    void initTestCase()
    {
        AppTheme::apply(*qApp);
        Spinner::setAnimationsEnabled(false);
        m_proxy = std::make_unique<FaultProxy>(QUrl(LocalBackend::url()));
        LiveSignIn::startShared(m_proxy->url());
        m_clock.emplace(ProgramClock::onBusinessDay());
        m_workspaceId =
            LiveSignIn::sharedOwner(QStringLiteral("lost-answers"), QStringLiteral("Lossy line rentals")).workspaceId;
        m_window = pageTestWindow(QSize(1100, 800));
    }

    void cleanupTestCase()
    {
        // The window goes first, so that pages still in it are destroyed while the fixed clock is
        // in place.
        m_window.reset();
        m_clock.reset();
    }

    // Qt Test runs this after each data row, also after a failed one, so a dialog left open by a
    // failure does not sit on top of the next row's page.
    void cleanup()
    {
        m_proxy->release();
        closeEverything();
    }

    // Crosses the table with the three ways a lost answer is met: five writes make fifteen test
    // rows, named like "payment, pressed again".
    void aWriteWhoseAnswerIsLostIsBookedOnceAndShown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        for (const auto& [name, row] : rows()) {
            for (const char* line : {"resent by the client", "pressed again", "dialog left"})
                QTest::addRow("%s, %s", qPrintable(name), line) << name << QString::fromLatin1(line);
        }
    }

    void aWriteWhoseAnswerIsLostIsBookedOnceAndShown()
    {
        QFETCH(QString, name);
        QFETCH(QString, line);
        // A reference is enough, as the table is static. An unknown name would make at() throw.
        const Row& row = rows().at(name);
        const Target target = newTarget(name);
        // Held in a QPointer because a closed dialog may be deleted while the waits below still
        // ask about it; hence the test `!dialog ||` before isShown().
        QPointer<Route> dialog = row.open(*this, target);
        QVERIFY(dialog);

        const bool resent = line == QLatin1String("resent by the client");
        // The proxy's counter runs on through the tests, so only the difference is checked.
        const int faultedBefore = m_proxy->faultedAnswers();
        // Set just before the press and for one answer only. The second request, sent by the
        // client itself or by pressing again, then gets its answer, which is what lets the dialog
        // finish.
        m_proxy->faultAnswers(row.request, 1, resent ? FaultProxy::AnswerFault::drop : FaultProxy::AnswerFault::cut);
        press(dialog);
        if (resent) {
            QVERIFY2(waitUntil([&] { return !dialog || !dialog->isShown(); }),
                     "the resent request is answered with the booked row and the dialog closes");
        } else {
            // Belongs to the dialog and is read only while the dialog is expected to stay open.
            auto* error = dialog->findChild<FormErrorLabel*>();
            // A message alone is not enough: the dialog must also have stopped submitting before
            // it can be pressed again.
            QVERIFY2(waitUntil([&] { return !dialog->isSubmitting() && !error->message().isEmpty(); }),
                     "the dialog says what happened");
            QCOMPARE(error->message(), QString::fromUtf8(RepositoryFailure::kAnswerLostMessage));
            QVERIFY2(dialog->isShown(), "the dialog keeps its values");
            // Counted before anything is tried again: the row is there although the dialog knows
            // nothing of it. The same count further down then shows that the second press added no
            // second row.
            QCOMPARE(rowsOf(row, target), 1);
            if (line == QLatin1String("pressed again")) {
                press(dialog);
            } else {
                dialog->dismiss();
            }
            QVERIFY(waitUntil([&] { return !dialog || !dialog->isShown(); }));
        }
        // Exactly one answer was spoiled. Without this check the row could pass on a plain save,
        // for instance when the request name no longer matches what the dialog sends.
        QCOMPARE(m_proxy->faultedAnswers(), faultedBefore + 1);
        QVERIFY(waitUntil([this] { return noWorkLeftOnceSheetsAreLeft(); }));
        QCOMPARE(rowsOf(row, target), 1);
        // Waited for, since the reload after the dialog closes takes its own time.
        QVERIFY2(waitUntil([&] { return row.shown(*this, target); }), "the page shows the booked row");
    }

    void aMoveOutWhoseAnswerIsLostShowsTheBookedSettlement_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::newRow("dropped, resent by the client") << false;
        QTest::newRow("cut, reloaded") << true;
    }

    // There is no second press here: after either fault the page has to reach the result view by
    // itself, from the answer to the resent request or from a reload.
    void aMoveOutWhoseAnswerIsLostShowsTheBookedSettlement()
    {
        QFETCH(bool, cut);
        const Target target = newTarget(QStringLiteral("move-out"));
        // A deposit of ₹5,000 held, so that the settlement refunds what the charges leave.
        LiveClient::runSql(
            QStringLiteral("with deposit as (insert into public.security_deposits (workspace_id, unit_id, tenancy_id,\n"
                           "    agreed_amount_minor_units) values (:'ws', :'unit', :'tenancy', 500000) returning id)\n"
                           "insert into public.security_deposit_transactions (workspace_id, security_deposit_id,\n"
                           "  transaction_type, amount_minor_units, transaction_date)\n"
                           "  select :'ws', id, 'received', 500000, :'start' from deposit;\n"),
            {{QStringLiteral("ws"), m_workspaceId},
             {QStringLiteral("unit"), target.tenancy.unitId},
             {QStringLiteral("tenancy"), target.tenancy.tenancyId},
             {QStringLiteral("start"), Clock::today().addDays(-40).toString(Qt::ISODate)}});
        auto* page = pushLoaded(std::make_unique<MoveOutSettlementScreen>(m_workspaceId, target.tenant));
        QCOMPARE(page->status(), MoveOutSettlementScreen::LoadStatus::loaded);
        // Copied before confirming, as the expected refund to hold against the booked one later.
        const std::optional<MoveOutFigures> figures = page->figures();
        QVERIFY(figures);
        m_proxy->faultAnswers("rpc/settle_tenancy_move_out", 1,
                              cut ? FaultProxy::AnswerFault::cut : FaultProxy::AnswerFault::drop);
        page->findChild<AppButton*>(QStringLiteral("confirmSettlementButton"))->click();
        ConfirmDialog* confirm = nullptr;
        // The lambda assigns and tests in one step: `confirm` stays null until the dialog is on
        // top, and the wait ends with it set.
        QVERIFY(waitUntil([&] { return (confirm = topDialog<ConfirmDialog>()); }));
        confirm->closeWith(true);

        QVERIFY2(waitUntil([&] { return page->settlement().has_value(); }), "the page shows the booked settlement");
        QVERIFY(waitUntil(noWorkLeft));
        // Joins the ids of all settlements of the tenancy. Had two been booked, the text would be
        // "id1,id2" and the comparison with the page's single id would fail, so this checks the
        // count as well.
        const QString booked =
            LedgerSeed::sqlValue(QStringLiteral("select string_agg(id::text, ',') from public.tenancy_settlements "
                                                "where tenancy_id = :'tenancy'"),
                                 {{QStringLiteral("tenancy"), target.tenancy.tenancyId}});
        QCOMPARE(page->settlement()->id, booked);
        QCOMPARE(page->settlement()->depositRefundedMinorUnits, figures->refund);
        // Keeps the comparison above from passing on two zeros.
        QVERIFY(figures->refund > 0);
        QVERIFY2(page->findChild<QWidget*>(QStringLiteral("downloadStatementButton")),
                 "the result view offers the statement");
        const QList<SettlementStatementLine> lines =
            awaitTask(SupabaseTenancySettlementRepository(SupabaseInitializer::client())
                          .getStatementLines(m_workspaceId, booked));
        QVERIFY(!lines.isEmpty());

        // Opened again on the settled tenancy, the page shows the same result.
        closeEverything();
        // A new page has nothing in memory from the first one, so what it shows must come from the
        // back end.
        auto* again = pushLoaded(std::make_unique<MoveOutSettlementScreen>(m_workspaceId, target.tenant));
        QVERIFY(again->settlement());
        QCOMPARE(again->settlement()->id, booked);
        QVERIFY(!again->loadError());
    }

    void aPaymentRefusedForChargesPaidElsewhereReloadsThem()
    {
        const Target target = newTarget(QStringLiteral("stale"));
        SupabaseClient& client = SupabaseInitializer::client();
        // The one charge of ₹3,000 (300000 minor units) is made before the page opens, so that the
        // page and the dialog load it as unpaid.
        const RentCharge rent = awaitTask(SupabaseRentChargeRepository(client).createRentCharge(
            m_workspaceId, target.tenancy.tenancyId, 300000, Clock::today().addDays(-5)));
        TenancyRentScreen* page = pushRentPage(target);
        page->recordPaymentButton()->click();
        QPointer<RecordPaymentDialog> dialog = topDialog<RecordPaymentDialog>();
        QVERIFY(dialog);
        dialog->amountField()->setText(QStringLiteral("3000"));
        // The typed 3000 is matched to the open rent charge; this is the allocation that goes
        // stale in the next step.
        QCOMPARE(dialog->allocationPreview().size(), 1);

        // Another window pays the charge meanwhile.
        awaitTask(SupabasePaymentRepository(client).recordPaymentWithAllocations(
            m_workspaceId, target.tenancy.tenancyId, 300000, PaymentMethod::cash, Clock::now(), std::nullopt,
            {{PayableChargeType::rent, rent.id, 300000}}));

        // Still sends the allocation to the rent charge, which has nothing left to pay, so the
        // back end refuses it.
        dialog->submit();
        const QString reloaded = QString::fromUtf8(RecordPaymentDialog::kChargesReloadedMessage);
        QVERIFY2(waitUntil([&] { return dialog->formError()->message() == reloaded; }),
                 "the dialog says the charges were reloaded");
        QVERIFY(!dialog->isSubmitting());
        QVERIFY2(dialog->allocationPreview().isEmpty(), "the paid charge is no longer offered");
        // Read without a wait: by the time the message shows, the page behind the dialog must have
        // reloaded too. It then lists the other window's payment and no open charge.
        QCOMPARE(page->payments().size(), 1);
        QCOMPARE(page->outstandingItems().size(), 0);

        // Recorded again as it now stands, the payment stays unallocated and is booked.
        dialog->submit();
        QVERIFY(waitUntil([&] { return !dialog || !dialog->isShown(); }));
        QVERIFY(waitUntil([this] { return noWorkLeftOnceSheetsAreLeft(); }));
        // Two payments of ₹3,000 are expected: the one from the other window and the one booked
        // without an allocation.
        QCOMPARE(LedgerSeed::sqlValue(QStringLiteral("select count(*) from public.payments where tenancy_id = "
                                                     ":'tenancy'"),
                                      {{QStringLiteral("tenancy"), target.tenancy.tenancyId}}),
                 QStringLiteral("2"));
    }
};

// Built on the first call and kept until the program ends. As a static member it may use the
// private helpers of the class through the T& it is given.
const std::map<QString, LiveTestLostAnswers::Row>& LiveTestLostAnswers::rows()
{
    using T = LiveTestLostAnswers;
    static const std::map<QString, Row> table{
        {QStringLiteral("other charge"),
         {"rpc/create_other_charge",
          [](T& t, const Target& target) -> Route* {
              t.pushRentPage(target)->addOtherChargeButton()->click();
              auto* dialog = t.topDialog<AddOtherChargeDialog>();
              dialog->descriptionField()->setText(QStringLiteral("Broken window pane"));
              // Typed in rupees and stored in minor units, a hundred to the rupee: 1200 becomes
              // the 120000 that `shown` looks for.
              dialog->amountField()->setText(QStringLiteral("1200"));
              return dialog;
          },
          QStringLiteral("select count(*) from public.other_charges where tenancy_id = :'tenancy'"),
          [](T& t, const Target&) {
              const auto* page = t.page<TenancyRentScreen>();
              if (!page || page->loadStatus() != TenancyRentScreen::LoadStatus::loaded)
                  return false;
              for (const OutstandingChargeItem& item : page->outstandingItems()) {
                  if (item.kind == OutstandingChargeKind::other && item.outstandingMinorUnits == 120000)
                      return true;
              }
              return false;
          }}},
        {QStringLiteral("rent charge"),
         {"rpc/create_rent_charge",
          [](T& t, const Target& target) -> Route* {
              t.pushRentPage(target)->addRentChargeButton()->click();
              auto* dialog = t.topDialog<AddRentChargeDialog>();
              dialog->amountField()->setText(QStringLiteral("15000"));
              return dialog;
          },
          QStringLiteral("select count(*) from public.rent_charges where tenancy_id = :'tenancy' "
                         "and amount_minor_units = 1500000"),
          [](T& t, const Target&) {
              const auto* page = t.page<TenancyRentScreen>();
              if (!page || page->loadStatus() != TenancyRentScreen::LoadStatus::loaded)
                  return false;
              // Counts by amount, so that a rent charge of another amount on the tenancy does not
              // disturb the result; a charge booked twice would give 2 and fail.
              return std::count_if(page->rentCharges().begin(), page->rentCharges().end(),
                                   [](const RentCharge& c) { return c.amountMinorUnits == 1500000; }) == 1;
          }}},
        {QStringLiteral("late fee rule"),
         {"POST /rest/v1/late_fee_rules",
          [](T& t, const Target& target) -> Route* {
              t.pushRentPage(target)->lateFeeRuleButton()->click();
              auto* dialog = t.topDialog<LateFeeRuleDialog>();
              dialog->valueField()->setText(QStringLiteral("100"));
              dialog->graceField()->setText(QStringLiteral("3"));
              return dialog;
          },
          QStringLiteral("select count(*) from public.late_fee_rules where tenancy_id = :'tenancy'"),
          [](T& t, const Target&) {
              const auto* page = t.page<TenancyRentScreen>();
              return page && page->loadStatus() == TenancyRentScreen::LoadStatus::loaded &&
                     page->lateFeeRule().has_value();
          }}},
        {QStringLiteral("payment"),
         {"rpc/record_payment_with_allocations",
          [](T& t, const Target& target) -> Route* {
              t.pushRentPage(target)->recordPaymentButton()->click();
              auto* dialog = t.topDialog<RecordPaymentDialog>();
              dialog->amountField()->setText(QStringLiteral("3000"));
              return dialog;
          },
          QStringLiteral("select count(*) from public.payments where tenancy_id = :'tenancy'"),
          [](T& t, const Target&) {
              const auto* page = t.page<TenancyRentScreen>();
              // The size is tested before first() is called, which must not be used on an empty
              // list.
              return page && page->loadStatus() == TenancyRentScreen::LoadStatus::loaded &&
                     page->payments().size() == 1 && page->payments().first().amountMinorUnits == 300000;
          }}},
        {QStringLiteral("tenant"),
         {"POST /rest/v1/tenants",
          [](T& t, const Target& target) -> Route* {
              t.pushLoaded(std::make_unique<TenantsScreen>())->addButton()->click();
              auto* dialog = t.topDialog<TenantFormDialog>();
              // The new tenant is not tied to the target's tenancy, so the unique tag is the only
              // thing by which the SQL and the page can find it.
              dialog->nameField()->setText(target.tag);
              return dialog;
          },
          QStringLiteral("select count(*) from public.tenants where workspace_id = :'ws' and full_name = :'tag'"),
          [](T& t, const Target& target) {
              const auto* page = t.page<TenantsScreen>();
              return page && std::count_if(page->tenants().begin(), page->tenants().end(),
                                           [&](const Tenant& tenant) { return tenant.fullName == target.tag; }) == 1;
          }}},
    };
    return table;
}

QTEST_MAIN(LiveTestLostAnswers)
#include "live_test_lost_answers.moc"
