// The dialogs of the rent, deposit and close-out pages whose write's answer is lost, each through
// each fault of the line (the table's walk: unknown_outcome_bench.h).

#include "unknown_outcome_bench.h"

#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "features/rent/presentation/add_other_charge_dialog.h"
#include "features/rent/presentation/add_rent_charge_dialog.h"
#include "features/rent/presentation/closed_tenancies_with_balance_screen.h"
#include "features/rent/presentation/late_fee_rule_dialog.h"
#include "features/rent/presentation/late_fee_waive_dialog.h"
#include "features/rent/presentation/move_out_settlement_screen.h"
#include "features/rent/presentation/record_payment_dialog.h"
#include "features/rent/presentation/tenancy_rent_screen.h"
#include "features/rent/presentation/tenant_credit_detail_screen.h"
#include "features/rent/presentation/tenant_credit_refund_dialog.h"
#include "features/rent/presentation/widgets/late_fee_charge_row.h"
#include "features/security_deposits/presentation/security_deposit_setup_dialog.h"
#include "features/security_deposits/presentation/security_deposit_transaction_dialog.h"
#include "features/security_deposits/presentation/unit_security_deposit_screen.h"
#include "platform/ui/confirm_dialog.h"
#include "production/supabase/repositories/supabase_late_fee_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_tenancy_settlement_repository.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

using namespace UnknownOutcomes;
using B = Bench;

// What the close-out row's tenancy owed when its page opened.
qint64 owedBefore = 0;

// The share callback ends at once with `shared`, so that no row depends on a real share.
TenancyRentScreen* pushRentPage(B& b, const Target& target)
{
    return b.pushLoaded(std::make_unique<TenancyRentScreen>(
        b.workspaceId(), target.tenant,
        [](QString) -> QCoro::Task<DueShareOutcome> { co_return DueShareOutcome::shared; }));
}

// Gives null until the page has finished loading, so a `shown` check that is polled during a
// reload simply says no and is asked again.
const TenancyRentScreen* loadedRentPage(B& b)
{
    const auto* page = b.loadedPage<TenancyRentScreen>();
    return page && page->loadStatus() == TenancyRentScreen::LoadStatus::loaded ? page : nullptr;
}

// Used by two rows, as the same dialog opens from the rent page and from the move-out page. The
// 1200 typed here is the 120000 minor units that the rent page's row looks for.
AddOtherChargeDialog* fillOtherCharge(B& b)
{
    auto* dialog = b.awaitTop<AddOtherChargeDialog>();
    dialog->descriptionField()->setText(QStringLiteral("Broken window pane"));
    dialog->amountField()->setText(QStringLiteral("1200"));
    return dialog;
}

// Opens the deposit page of the target's unit and presses the named button. The three movements
// share one dialog type, so the button is what decides which kind is recorded. Rows without a
// reason pass an empty one.
SecurityDepositTransactionDialog* openDepositMovement(B& b, const Target& target, const QString& button,
                                                      const QString& amount, const QString& reason)
{
    auto* page = b.pushLoaded(std::make_unique<UnitSecurityDepositScreen>(b.unitOf(target)));
    page->findChild<AppButton*>(button)->click();
    auto* dialog = b.awaitTop<SecurityDepositTransactionDialog>();
    dialog->amountField()->setText(amount);
    dialog->reasonField()->setText(reason);
    return dialog;
}

// Compares type and amount together and wants exactly one match: a movement booked twice fails
// just like a missing one, and the amount the deposit was seeded with does not count as a
// deduction or a refund.
bool showsOneMovement(B& b, SecurityDepositTransactionType type, qint64 amountMinorUnits)
{
    const auto* page = b.loadedPage<UnitSecurityDepositScreen>();
    return page && std::count_if(page->transactions().begin(), page->transactions().end(),
                                 [&](const SecurityDepositTransaction& tx) {
                                     return tx.type == type && tx.amountMinorUnits == amountMinorUnits;
                                 }) == 1;
}

// Returns nothing both when another page is shown and when the tenancy is not on the list. The row
// that uses it turns that into a failure and not into a balance of 0.
std::optional<qint64> closedBalanceOf(B& b, const QString& tenancyId)
{
    const auto* page = qobject_cast<ClosedTenanciesWithBalanceScreen*>(b.page());
    if (!page)
        return std::nullopt;
    for (const ClosedTenancyBalance& entry : page->entries()) {
        if (entry.tenancy.id == tenancyId)
            return entry.totalOutstandingMinorUnits;
    }
    return std::nullopt;
}

// Each entry gives, in order: the request whose answer is lost, a step that prepares the target,
// how the dialog is opened and filled, how it is pressed, where its message is read, the SQL that
// counts the booked rows, and the check of the page. Preparing must come before opening, since it
// creates what the page loads and may set target.seeded; {} means that the target needs nothing
// more.
const Rows& rows()
{
    static const Rows table{
        // A unit's security deposit.
        {QStringLiteral("deposit, set up"),
         {"POST /rest/v1/security_deposits",
          {},
          [](B& b, const Target& target) -> Route* {
              // The tenancy has no deposit prepared, which is why the page offers the set-up
              // button.
              auto* page = b.pushLoaded(std::make_unique<UnitSecurityDepositScreen>(b.unitOf(target)));
              page->findChild<AppButton*>(QStringLiteral("setUpButton"))->click();
              auto* dialog = b.topDialog<SecurityDepositSetupDialog>();
              // 20000 rupees are the 2000000 minor units compared below.
              dialog->amountField()->setText(QStringLiteral("20000"));
              return dialog;
          },
          [](Route* r) { qobject_cast<SecurityDepositSetupDialog*>(r)->submit(); },
          &B::formError,
          QStringLiteral("select count(*) from public.security_deposits where tenancy_id = :'tenancy'"),
          [](B& b, const Target&) {
              const auto* page = b.loadedPage<UnitSecurityDepositScreen>();
              return page && page->deposit() && page->deposit()->agreedAmountMinorUnits == 2000000;
          }}},

        // A deposit movement: a received amount on a new deposit, a deduction and a refund on one
        // that holds ₹5,000.
        {QStringLiteral("deposit, received"),
         {"POST /rest/v1/security_deposit_transactions", [](B& b, Target& target) { b.seedDeposit(target, 0); },
          [](B& b, const Target& target) -> Route* {
              // The deposit is seeded with 0 here, because the SQL counts the received movements
              // of that deposit: an amount received beforehand would make the count 2 after one
              // write.
              return openDepositMovement(b, target, QStringLiteral("recordReceivedButton"), QStringLiteral("5000"), {});
          },
          [](Route* r) { qobject_cast<SecurityDepositTransactionDialog*>(r)->submit(); }, &B::formError,
          QStringLiteral("select count(*) from public.security_deposit_transactions where security_deposit_id = "
                         ":'seeded' and transaction_type = 'received'"),
          [](B& b, const Target&) { return showsOneMovement(b, SecurityDepositTransactionType::received, 500000); }}},
        {QStringLiteral("deposit, deduction"),
         {"POST /rest/v1/security_deposit_transactions", [](B& b, Target& target) { b.seedDeposit(target, 500000); },
          [](B& b, const Target& target) -> Route* {
              // ₹1,000 out of the ₹5,000 held, so the deduction stays within what the deposit can
              // cover. It is booked as 100000 minor units, the amount the check looks for.
              return openDepositMovement(b, target, QStringLiteral("recordDeductionButton"), QStringLiteral("1000"),
                                         QStringLiteral("Broken tap"));
          },
          [](Route* r) { qobject_cast<SecurityDepositTransactionDialog*>(r)->submit(); }, &B::formError,
          QStringLiteral("select count(*) from public.security_deposit_transactions where security_deposit_id = "
                         ":'seeded' and transaction_type = 'deduction'"),
          [](B& b, const Target&) { return showsOneMovement(b, SecurityDepositTransactionType::deduction, 100000); }}},
        {QStringLiteral("deposit, refund"),
         {"POST /rest/v1/security_deposit_transactions", [](B& b, Target& target) { b.seedDeposit(target, 500000); },
          [](B& b, const Target& target) -> Route* {
              // ₹2,000 of the ₹5,000 held, again below the balance. The SQL filters by type, so
              // the seeded amount is not counted.
              return openDepositMovement(b, target, QStringLiteral("recordRefundButton"), QStringLiteral("2000"), {});
          },
          [](Route* r) { qobject_cast<SecurityDepositTransactionDialog*>(r)->submit(); }, &B::formError,
          QStringLiteral("select count(*) from public.security_deposit_transactions where security_deposit_id = "
                         ":'seeded' and transaction_type = 'refund'"),
          [](B& b, const Target&) { return showsOneMovement(b, SecurityDepositTransactionType::refund, 200000); }}},

        // The tenancy rent page.
        {QStringLiteral("rent charge"),
         {"rpc/create_rent_charge",
          {},
          [](B& b, const Target& target) -> Route* {
              pushRentPage(b, target)->addRentChargeButton()->click();
              auto* dialog = b.topDialog<AddRentChargeDialog>();
              dialog->amountField()->setText(QStringLiteral("15000"));
              return dialog;
          },
          [](Route* r) { qobject_cast<AddRentChargeDialog*>(r)->submit(); },
          &B::formError,
          QStringLiteral("select count(*) from public.rent_charges where tenancy_id = :'tenancy' "
                         "and amount_minor_units = 1500000"),
          [](B& b, const Target&) {
              const auto* page = loadedRentPage(b);
              // Looks for the amount as well, like the SQL above: 15000 rupees are 1500000 minor
              // units, and two such charges would fail.
              return page && std::count_if(page->rentCharges().begin(), page->rentCharges().end(),
                                           [](const RentCharge& c) { return c.amountMinorUnits == 1500000; }) == 1;
          }}},
        {QStringLiteral("other charge"),
         {"rpc/create_other_charge",
          {},
          [](B& b, const Target& target) -> Route* {
              pushRentPage(b, target)->addOtherChargeButton()->click();
              return fillOtherCharge(b);
          },
          [](Route* r) { qobject_cast<AddOtherChargeDialog*>(r)->submit(); },
          &B::formError,
          QStringLiteral("select count(*) from public.other_charges where tenancy_id = :'tenancy'"),
          [](B& b, const Target&) {
              const auto* page = loadedRentPage(b);
              // An empty list stands in for a page that is not loaded yet; it counts 0 matches, so
              // the check is false until the reload is done.
              const QList<OutstandingChargeItem> items =
                  page ? page->outstandingItems() : QList<OutstandingChargeItem>();
              return std::count_if(items.begin(), items.end(), [](const OutstandingChargeItem& item) {
                         return item.kind == OutstandingChargeKind::other && item.outstandingMinorUnits == 120000;
                     }) == 1;
          }}},
        {QStringLiteral("late-fee rule"),
         {"POST /rest/v1/late_fee_rules",
          {},
          [](B& b, const Target& target) -> Route* {
              pushRentPage(b, target)->lateFeeRuleButton()->click();
              auto* dialog = b.topDialog<LateFeeRuleDialog>();
              dialog->valueField()->setText(QStringLiteral("100"));
              dialog->graceField()->setText(QStringLiteral("3"));
              return dialog;
          },
          [](Route* r) { qobject_cast<LateFeeRuleDialog*>(r)->submit(); },
          &B::formError,
          QStringLiteral("select count(*) from public.late_fee_rules where tenancy_id = :'tenancy'"),
          [](B& b, const Target&) {
              const auto* page = loadedRentPage(b);
              // The page must show the value typed and not just any rule: 100 rupees are a
              // feeValue of 10000.
              return page && page->lateFeeRule() && page->lateFeeRule()->feeValue == 10000;
          }}},
        {QStringLiteral("late-fee rule, changed"),
         {"PATCH /rest/v1/late_fee_rules",
          [](B& b, Target& target) {
              // A rule of ₹250 (25000) exists before the page opens, so the dialog edits it and
              // sends a PATCH instead of a POST.
              awaitTask(SupabaseLateFeeRepository(b.client())
                            .createRule(b.workspaceId(), target.tenancy.tenancyId, LateFeeType::flat, 25000, 0,
                                        std::nullopt));
          },
          [](B& b, const Target& target) -> Route* {
              pushRentPage(b, target)->lateFeeRuleButton()->click();
              auto* dialog = b.topDialog<LateFeeRuleDialog>();
              // Only the value is changed, from 250 to 150. The SQL counts rules whose value is
              // 15000: a plain count would be 1 even if the change had not been booked.
              dialog->valueField()->setText(QStringLiteral("150"));
              return dialog;
          },
          [](Route* r) { qobject_cast<LateFeeRuleDialog*>(r)->submit(); }, &B::formError,
          QStringLiteral("select count(*) from public.late_fee_rules where tenancy_id = :'tenancy' "
                         "and fee_value = 15000"),
          [](B& b, const Target&) {
              const auto* page = loadedRentPage(b);
              return page && page->lateFeeRule() && page->lateFeeRule()->feeValue == 15000;
          }}},
        {QStringLiteral("late-fee waiver"),
         {"rpc/waive_late_fee_charge",
          [](B& b, Target& target) {
              // Last month's rent, unpaid, has drawn a late fee.
              const QString ws = b.workspaceId();
              const QString tenancy = target.tenancy.tenancyId;
              // The steps build on each other: the overdue rent and the rule must both exist
              // before the fees are generated, or there would be no fee to waive. The rent is
              // dated on the first of last month and the rule has no grace days.
              awaitTask(SupabaseRentChargeRepository(b.client()).createRentCharge(ws, tenancy, 1000000, monthStart(1)));
              SupabaseLateFeeRepository lateFees(b.client());
              awaitTask(lateFees.createRule(ws, tenancy, LateFeeType::flat, 25000, 0, std::nullopt));
              // Works on the whole workspace, not on this tenancy alone, so the checks of this row
              // go by the tenancy: the SQL joins the adjustments to their charges to reach it.
              awaitTask(lateFees.generateLateFees(ws));
          },
          [](B& b, const Target& target) -> Route* {
              auto* page = pushRentPage(b, target);
              // Relies on the one fee made above: first() on an empty list is not allowed, so the
              // preparation must have produced it.
              page->findChildren<LateFeeChargeRow*>().first()->waiveButton()->click();
              auto* dialog = b.awaitTop<LateFeeWaiveDialog>();
              dialog->reasonField()->setText(QStringLiteral("Goodwill"));
              return dialog;
          },
          [](Route* r) { qobject_cast<LateFeeWaiveDialog*>(r)->waiveButton()->click(); }, &B::notice,
          QStringLiteral("select count(*) from public.late_fee_adjustments a join public.late_fee_charges f "
                         "on f.id = a.late_fee_charge_id where f.tenancy_id = :'tenancy'"),
          [](B& b, const Target&) {
              const auto* page = loadedRentPage(b);
              // The size check comes before first() and also shows that the waiver marked the
              // existing fee and did not lead to a second one.
              return page && page->lateFeeCharges().size() == 1 &&
                     page->lateFeeCharges().first().adjustment.has_value();
          },
          false}},
        {QStringLiteral("payment"),
         {"rpc/record_payment_with_allocations",
          {},
          [](B& b, const Target& target) -> Route* {
              pushRentPage(b, target)->recordPaymentButton()->click();
              auto* dialog = b.topDialog<RecordPaymentDialog>();
              // 4000 rupees are the 400000 minor units that the page's single payment must show.
              dialog->amountField()->setText(QStringLiteral("4000"));
              return dialog;
          },
          [](Route* r) { qobject_cast<RecordPaymentDialog*>(r)->submit(); },
          &B::formError,
          QStringLiteral("select count(*) from public.payments where tenancy_id = :'tenancy'"),
          [](B& b, const Target&) {
              const auto* page = loadedRentPage(b);
              return page && page->payments().size() == 1 && page->payments().first().amountMinorUnits == 400000;
          }}},

        // The close-out pages.
        {QStringLiteral("payment, closed tenancy"),
         {"rpc/record_payment_with_allocations",
          [](B& b, Target& target) {
              // An ended tenancy of a tenant of the row's own name that still owes last month's rent.
              const auto ended = LedgerSeed::addNamedTenancy(
                  b.workspaceId(), {QStringLiteral("Closed Court"), QStringLiteral("C-1"), target.tag}, monthStart(2),
                  1000000, 1);
              // The rent is charged while the tenancy is still active; only then does the SQL
              // below end it. Ending it by SQL runs no move-out settlement, so the rent stays
              // owed.
              awaitTask(SupabaseRentChargeRepository(b.client())
                            .createRentCharge(b.workspaceId(), ended.tenancyId, 1000000, monthStart(1)));
              LiveClient::runSql(
                  QStringLiteral("update public.tenancies set state = 'ended', end_date = :'end' where id = :'tn'"),
                  {{QStringLiteral("tn"), ended.tenancyId},
                   {QStringLiteral("end"), monthStart(0).toString(Qt::ISODate)}});
              // From here on the row is about this ended tenancy, while target.tenancy is still
              // the one the target came with. The SQL and the balance check therefore use
              // :'seeded' and target.seeded.
              target.seeded = ended.tenancyId;
          },
          [](B& b, const Target& target) -> Route* {
              auto* page = b.pushLoaded(std::make_unique<ClosedTenanciesWithBalanceScreen>(b.workspaceId()));
              // Kept outside the row because opening and checking are separate functions without
              // shared state. It is read before the payment, on each opening; a tenancy that is
              // not listed gives -1, which can never pass the check `owedBefore > 300000`.
              owedBefore = closedBalanceOf(b, target.seeded).value_or(-1);
              // The list may hold other closed tenancies of the workspace, so the card is picked
              // by the tenant's name, which is the target's own tag. A real mouse click is sent to
              // the card.
              for (AppCard* card : page->findChildren<AppCard*>(QStringLiteral("closedTenancyCard"))) {
                  if (card->findChild<QLabel*>(QStringLiteral("closedTenantName"))->text() == target.tag)
                      QTest::mouseClick(card, Qt::LeftButton);
              }
              auto* dialog = b.awaitTop<RecordPaymentDialog>();
              dialog->amountField()->setText(QStringLiteral("3000"));
              return dialog;
          },
          [](Route* r) { qobject_cast<RecordPaymentDialog*>(r)->submit(); }, &B::formError,
          QStringLiteral("select count(*) from public.payments where tenancy_id = :'seeded'"),
          [](B& b, const Target& target) {
              // The payment of ₹3,000 must lower the balance once: with 1000000 owed before,
              // 700000 is expected, and a payment booked twice would leave 400000. Owing more than
              // the payment also means that something stays open for the list to show.
              return b.loadedPage<ClosedTenanciesWithBalanceScreen>() && owedBefore > 300000 &&
                     closedBalanceOf(b, target.seeded) == owedBefore - 300000;
          }}},
        {QStringLiteral("other charge, move-out"),
         {"rpc/create_other_charge",
          {},
          [](B& b, const Target& target) -> Route* {
              auto* page = b.pushLoaded(std::make_unique<MoveOutSettlementScreen>(b.workspaceId(), target.tenant));
              // The same request and dialog as in the rent page's row, but opened from the
              // settlement, which must reload its own charge lines afterwards.
              page->findChild<QPushButton*>(QStringLiteral("addChargeButton"))->click();
              return fillOtherCharge(b);
          },
          [](Route* r) { qobject_cast<AddOtherChargeDialog*>(r)->submit(); },
          &B::formError,
          QStringLiteral("select count(*) from public.other_charges where tenancy_id = :'tenancy'"),
          [](B& b, const Target&) {
              const auto* page = b.loadedPage<MoveOutSettlementScreen>();
              // Counts by size alone, which is enough because this row prepares no other charge
              // for the tenancy.
              return page && page->status() == MoveOutSettlementScreen::LoadStatus::loaded &&
                     page->chargeLines().other.size() == 1;
          }}},
        {QStringLiteral("move-out settlement"),
         {"rpc/settle_tenancy_move_out", [](B& b, Target& target) { b.seedDeposit(target, 500000); },
          [](B& b, const Target& target) -> Route* {
              // The seeded deposit of ₹5,000 is part of what is settled.
              auto* page = b.pushLoaded(std::make_unique<MoveOutSettlementScreen>(b.workspaceId(), target.tenant));
              page->findChild<AppButton*>(QStringLiteral("confirmSettlementButton"))->click();
              // Here the confirmation takes the place of a form: it holds no values, and pressing
              // it means closing it with yes.
              return b.awaitTop<ConfirmDialog>();
          },
          [](Route* r) { qobject_cast<ConfirmDialog*>(r)->closeWith(true); },
          [](B& b, Route*) {
              // The confirmation is closed by then, so the message is read from the page and the
              // route passed in is ignored. An empty string means that there is no message yet.
              const auto* page = qobject_cast<MoveOutSettlementScreen*>(b.page());
              return page ? page->settleError().value_or(QString()) : QString();
          },
          QStringLiteral("select count(*) from public.tenancy_settlements where tenancy_id = :'tenancy'"),
          [](B& b, const Target&) {
              const auto* page = b.loadedPage<MoveOutSettlementScreen>();
              return page && page->settlement().has_value();
          },
          false}},
        {QStringLiteral("credit refund"),
         {"rpc/refund_tenant_credit",
          [](B& b, Target& target) {
              // This month's rent paid and the tenant moved out on its first day: a credit.
              const QString ws = b.workspaceId();
              const QString tenancy = target.tenancy.tenancyId;
              SupabaseClient& client = b.client();
              // The id of this charge is needed for the allocation in the next step, so the charge
              // has to be booked first.
              const RentCharge rent =
                  awaitTask(SupabaseRentChargeRepository(client).createRentCharge(ws, tenancy, 1000000, monthStart(0)));
              // The whole ₹10,000 is allocated to the rent, so that the charge is fully paid
              // before the tenant moves out.
              awaitTask(SupabasePaymentRepository(client).recordPaymentWithAllocations(
                  ws, tenancy, 1000000, PaymentMethod::bank, QDateTime(monthStart(0), QTime(10, 0)), std::nullopt,
                  {{PayableChargeType::rent, rent.id, 1000000}}));
              // Settling on the first day of a month already paid leaves the tenant more paid than
              // owed, and that becomes the credit. It must come after the payment.
              awaitTask(SupabaseTenancySettlementRepository(client).settleMoveOut(ws, tenancy, monthStart(0), {}));
              // The settlement makes the credit, so its id is looked up afterwards; the SQL of
              // this row counts the transactions of that credit.
              target.seeded = LedgerSeed::sqlValue(
                  QStringLiteral("select id from public.tenant_credits where tenancy_id = :'tenancy'"),
                  {{QStringLiteral("tenancy"), tenancy}});
          },
          [](B& b, const Target& target) -> Route* {
              auto* page = b.pushLoaded(std::make_unique<TenantCreditDetailScreen>(
                  b.workspaceId(), target.tenancy.tenancyId, target.tenant.fullName, QStringLiteral("Lake View"),
                  QStringLiteral("A-101")));
              page->findChild<AppButton*>(QStringLiteral("refundButton"))->click();
              auto* dialog = b.topDialog<TenantCreditRefundDialog>();
              // One rupee, far below the credit, so the refund is not limited by its size. It is
              // booked as 100 minor units.
              dialog->amountField()->setText(QStringLiteral("1"));
              return dialog;
          },
          [](Route* r) { qobject_cast<TenantCreditRefundDialog*>(r)->submit(); }, &B::formError,
          QStringLiteral("select count(*) from public.tenant_credit_transactions where tenant_credit_id = :'seeded' "
                         "and transaction_type = 'refunded'"),
          [](B& b, const Target&) {
              const auto* page = b.loadedPage<TenantCreditDetailScreen>();
              return page && std::count_if(page->transactions().begin(), page->transactions().end(),
                                           [](const TenantCreditTransaction& tx) {
                                               // The type is compared too, since a credit's history
                                               // may hold other kinds of entries besides refunds.
                                               return tx.type == TenantCreditTransactionType::refunded &&
                                                      tx.amountMinorUnits == 100;
                                           }) == 1;
          }}},

    };
    return table;
}

} // namespace

// Leaves the faults, waits and comparisons to the bench and adds only the table of this file. Qt
// Test calls the _data function first and then the test once for each row it added.
class LiveTestUnknownOutcomesMoney : public QObject {
    Q_OBJECT

    Bench m_bench;

private Q_SLOTS:
    void initTestCase() { m_bench.start(QStringLiteral("unknown-outcomes-money")); }
    void cleanupTestCase() { m_bench.stop(); }
    // Runs after each row, also a failed one, so that its page and dialog do not reach into the
    // next.
    void cleanup() { m_bench.cleanup(); }

    // Both functions must be given the same table: the rows named here are looked up again when
    // the test runs.
    void aWriteWhoseOutcomeIsUnknownIsShownOnce_data() { Bench::addRows(rows()); }
    void aWriteWhoseOutcomeIsUnknownIsShownOnce() { m_bench.runRow(rows()); }
};

QTEST_MAIN(LiveTestUnknownOutcomesMoney)
#include "live_test_unknown_outcomes_money.moc"
