// One table of move-out cases against the local back end. For every case the move-out page's lines
// and net are compared with what the settlement books (its totals and the ledger afterwards) and
// with the statement it lists, and the page's shown net with the figure expected for the case.

#include "core/utils/money_format.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "features/rent/presentation/move_out_settlement_screen.h"
#include "features/rent/presentation/tenant_credit_detail_screen.h"
#include "features/rent/presentation/tenant_credit_refund_dialog.h"
#include "platform/supabase/supabase_client.h"
#include "platform/ui/confirm_dialog.h"
#include "platform/ui/navigator.h"
#include "platform/ui/window_layers.h"
#include "production/supabase/repositories/supabase_late_fee_repository.h"
#include "production/supabase/repositories/supabase_other_charge_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_security_deposit_repository.h"
#include "production/supabase/repositories/supabase_tenancy_settlement_repository.h"
#include "production/supabase/repositories/supabase_utility_charge_repository.h"
#include "production/supabase/supabase_initializer.h"

#include "support/await_task.h"
#include "support/case_rows.h"
#include "support/ledger_seed.h"
#include "support/live_sign_in.h"
#include "support/page_test_window.h"
#include "support/settlement_totals.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

constexpr int kTimeout = 30000;
constexpr qint64 kRent = 1500000; // 15,000 rupees
constexpr int kDueDay = 5;

QDate day(int y, int m, int d)
{
    return QDate(y, m, d);
}

// What a case seeds, through the repositories a landlord's actions use.
class Ledger {
public:
    Ledger(QString workspaceId, LedgerSeed::Tenancy tenancy)
        : m_workspaceId(std::move(workspaceId))
        , m_tenancy(std::move(tenancy))
        , m_client(SupabaseInitializer::client())
    {
    }

    const LedgerSeed::Tenancy& tenancy() const { return m_tenancy; }

    RentCharge rent(const QDate& due, qint64 amount = kRent)
    {
        SupabaseRentChargeRepository repository(m_client);
        return awaitTask(repository.createRentCharge(m_workspaceId, m_tenancy.tenancyId, amount, due));
    }

    // A payment of `amount`, `toRent` of it allocated to the rent charge (none: all unallocated).
    void pay(qint64 amount, const QDate& on, const std::optional<RentCharge>& charge = std::nullopt,
             std::optional<qint64> toRent = std::nullopt)
    {
        QList<PaymentAllocationLine> lines;
        if (charge)
            lines.append({PayableChargeType::rent, charge->id, toRent.value_or(amount)});
        SupabasePaymentRepository repository(m_client);
        awaitTask(repository.recordPaymentWithAllocations(m_workspaceId, m_tenancy.tenancyId, amount,
                                                          PaymentMethod::bank, QDateTime(on, QTime(10, 0)),
                                                          std::nullopt, lines));
    }

    void payInFull(const RentCharge& charge) { pay(charge.amountMinorUnits, charge.dueDate, charge); }

    void other(const QString& description, qint64 amount, const QDate& on)
    {
        SupabaseOtherChargeRepository repository(m_client);
        awaitTask(repository.createOtherCharge(m_workspaceId, m_tenancy.tenancyId, description, amount, on));
    }

    void bill(UtilityType type, const QDate& periodStart, const QDate& periodEnd, qint64 total)
    {
        SupabaseUtilityChargeRepository repository(m_client);
        awaitTask(repository.createCharge(m_workspaceId, m_tenancy.unitId, m_tenancy.tenancyId, type,
                                          UtilityBillingMode::fixed, periodStart, periodEnd, std::nullopt, std::nullopt,
                                          std::nullopt, total, total));
    }

    // A deposit received, less an optional deduction made before the move-out.
    void deposit(qint64 received, qint64 deducted = 0)
    {
        SupabaseSecurityDepositRepository repository(m_client);
        const SecurityDeposit deposit =
            awaitTask(repository.createDeposit(m_workspaceId, m_tenancy.unitId, m_tenancy.tenancyId, received));
        awaitTask(repository.addTransaction(m_workspaceId, deposit.id, SecurityDepositTransactionType::received,
                                            received, day(2025, 10, 1), std::nullopt));
        if (deducted > 0) {
            awaitTask(repository.addTransaction(m_workspaceId, deposit.id, SecurityDepositTransactionType::deduction,
                                                deducted, day(2025, 11, 20), QStringLiteral("Broken window")));
        }
    }

    // A flat late fee on every rent charge still owed once due, as the rent overview generates it.
    void lateFees(qint64 flatFee)
    {
        SupabaseLateFeeRepository repository(m_client);
        awaitTask(
            repository.createRule(m_workspaceId, m_tenancy.tenancyId, LateFeeType::flat, flatFee, 0, std::nullopt));
        awaitTask(repository.generateLateFees(m_workspaceId));
    }

    // The rent charges due so far, as the rent overview generates them.
    void generateRent()
    {
        SupabaseRentChargeRepository repository(m_client);
        awaitTask(repository.generateDueCharges(m_workspaceId));
    }

    QList<RentCharge> rentCharges()
    {
        SupabaseRentChargeRepository repository(m_client);
        return awaitTask(repository.getRentCharges(m_workspaceId, m_tenancy.tenancyId));
    }

    RentCharge chargeDue(const QDate& due)
    {
        for (const RentCharge& charge : rentCharges()) {
            if (charge.dueDate == due)
                return charge;
        }
        throw std::runtime_error("no rent charge due on " + due.toString(Qt::ISODate).toStdString());
    }

private:
    QString m_workspaceId;
    LedgerSeed::Tenancy m_tenancy;
    SupabaseClient& m_client;
};

struct MoveOutCase {
    const char* name;
    QDate start;
    QDate moveOut;
    std::function<void(Ledger&)> seed;
    qint64 expectedNet;
    qint64 expectedCredit;
    // Whole rupees typed into "This period's rent" in the editor instead of the recommendation.
    std::optional<QString> typedCurrentCycle = std::nullopt;
};

// Cycles from the 5th; moving out on 16 December 2025 is 12 of the 31 days from 5 December:
// 580,645 paise of the 15,000 rupees.
const QDate kStart = day(2025, 10, 5);
const QDate kMoveOut = day(2025, 12, 16);
constexpr qint64 kProrated = 580645;

// 5,000 rupees of November's payment took no charge; December is owed; a deposit of 10,000.
void seedUnallocatedLessThanOwed(Ledger& l)
{
    const RentCharge november = l.rent(day(2025, 11, 5));
    l.pay(2000000, day(2025, 11, 5), november, kRent);
    l.rent(day(2025, 12, 5));
    l.deposit(1000000);
}

const QList<MoveOutCase>& cases()
{
    static const QList<MoveOutCase> all = {
        {"current period paid in full, paid through December", day(2025, 10, 1), kMoveOut,
         [](Ledger& l) {
             for (const QDate& due : {day(2025, 10, 5), day(2025, 11, 5), day(2025, 12, 5)})
                 l.payInFull(l.rent(due));
         },
         -(kRent - kProrated), kRent - kProrated},
        {"current period paid in part", kStart, kMoveOut,
         [](Ledger& l) {
             l.payInFull(l.rent(day(2025, 11, 5)));
             const RentCharge december = l.rent(day(2025, 12, 5));
             l.pay(300000, day(2025, 12, 5), december);
             l.deposit(2000000);
         },
         -(2000000 - (kProrated - 300000)), 0},
        {"current period not paid, deposit smaller than owed", kStart, kMoveOut,
         [](Ledger& l) {
             l.rent(day(2025, 11, 5));
             l.rent(day(2025, 12, 5));
             l.deposit(1000000);
         },
         kProrated + kRent - 1000000, 0},
        {"deposit equal to what is owed", kStart, kMoveOut,
         [](Ledger& l) {
             l.rent(day(2025, 12, 5));
             l.deposit(kProrated);
         },
         0, 0},
        {"deposit larger than what is owed", kStart, kMoveOut,
         [](Ledger& l) {
             l.rent(day(2025, 12, 5));
             l.other(QStringLiteral("Cleaning"), 200000, kMoveOut);
             l.deposit(3000000);
         },
         -(3000000 - kProrated - 200000), 0},
        {"utilities, late fees and other charges outstanding", kStart, kMoveOut,
         [](Ledger& l) {
             const RentCharge november = l.rent(day(2025, 11, 5));
             l.pay(1400000, day(2025, 11, 5), november);
             l.payInFull(l.rent(day(2025, 12, 5)));
             l.lateFees(50000);
             l.bill(UtilityType::water, day(2025, 11, 1), day(2025, 11, 30), 30000);
             l.bill(UtilityType::electricity, day(2025, 10, 1), day(2025, 10, 31), 45050);
             l.other(QStringLiteral("Wall repainting"), 125050, kMoveOut);
             l.deposit(500000);
         },
         -(500000 - 350100) - (kRent - kProrated), kRent - kProrated},
        {"a deduction made from the deposit before", kStart, kMoveOut,
         [](Ledger& l) {
             l.rent(day(2025, 12, 5));
             l.deposit(2000000, 300000);
         },
         -(1700000 - kProrated), 0},
        {"an unallocated remainder less than owed", kStart, kMoveOut, &seedUnallocatedLessThanOwed,
         -(1000000 - (kProrated - 500000)), 0},
        {"an unallocated remainder more than owed", kStart, kMoveOut,
         [](Ledger& l) {
             l.rent(day(2025, 12, 5));
             l.other(QStringLiteral("Key replacement"), 100000, kMoveOut);
             l.pay(800000, day(2025, 12, 1));
         },
         -(800000 - kProrated - 100000), 800000 - kProrated - 100000},
        {"the deposit typed over what the unallocated money would pay", kStart, kMoveOut, &seedUnallocatedLessThanOwed,
         -(1000000 - (kProrated - 500000)), 500000 - 45, QStringLiteral("5806")},
        {"a cycle after a back-dated move-out, unpaid", kStart, kMoveOut,
         [](Ledger& l) {
             l.payInFull(l.rent(day(2025, 11, 5)));
             l.rent(day(2025, 12, 5));
             l.rent(day(2026, 1, 5));
         },
         kProrated, 0},
        {"a cycle after a back-dated move-out, part paid, with a late fee", kStart, kMoveOut,
         [](Ledger& l) {
             l.payInFull(l.rent(day(2025, 12, 5)));
             const RentCharge january = l.rent(day(2026, 1, 5));
             l.pay(500000, day(2026, 1, 5), january);
             l.lateFees(20000);
         },
         -(kRent - kProrated + 500000), kRent - kProrated + 500000},
        {"move-out on the first day of a cycle", kStart, day(2025, 12, 5),
         [](Ledger& l) {
             l.rent(day(2025, 12, 5));
             l.deposit(100000);
         },
         -(100000 - 48387), 0},
        {"move-out on the last day of a cycle", kStart, day(2025, 12, 4),
         [](Ledger& l) {
             l.payInFull(l.rent(day(2025, 11, 5)));
             l.rent(day(2025, 12, 5));
         },
         0, 0},
        // 16 October to 4 November is 20 of the 31 days from 5 October: 967,742 paise, due on the
        // start date. The generation also books every cycle since, through today.
        {"a tenancy that started mid-cycle, moving out in its first part-period", day(2025, 10, 16), day(2025, 10, 25),
         [](Ledger& l) {
             l.generateRent();
             l.payInFull(l.chargeDue(day(2025, 10, 16)));
         },
         -(967742 - 483871), 967742 - 483871},
        {"a tenancy that started mid-cycle, moving out in a later cycle", day(2025, 10, 16), day(2025, 11, 10),
         [](Ledger& l) { l.generateRent(); }, 967742 + 300000, 0},
        // "Add rent charge" on 1 December, its default date, for December's cycle (due on the 5th):
        // a move-out on the 3rd owes 29 of November's 30 days, and nothing of the charge of the 1st.
        {"a charge added by hand before the due day", kStart, day(2025, 12, 3),
         [](Ledger& l) {
             l.payInFull(l.rent(day(2025, 10, 5)));
             l.rent(day(2025, 11, 5));
             l.rent(day(2025, 12, 1));
         },
         1450000, 0},
    };
    return all;
}

// A statement line as the page shows its figure: category and amount.
using Line = std::pair<QString, qint64>;

} // namespace

class LiveTestMoveOutSettlementCases : public QObject {
    Q_OBJECT

    LiveSignIn::Owner m_owner;
    std::unique_ptr<WindowLayers> m_layers;

    void confirmInDialog()
    {
        ConfirmDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = m_layers->findChild<ConfirmDialog*>()) != nullptr, kTimeout);
        for (AppButton* button : dialog->findChildren<AppButton*>()) {
            if (button->text() == QStringLiteral("Confirm Settlement"))
                button->click();
        }
    }

    // The statement the page's figures make: what the settlement must list, line by line.
    static QList<Line> statementOf(const MoveOutFigures& f, const MoveOutChargeLines& lines,
                                   const QList<DepositAllocationLine>& allocation)
    {
        QList<Line> statement{{QStringLiteral("Rent"), f.proratedCurrentCycle}};
        if (f.paidTowardCurrentCycle > 0)
            statement.append({QStringLiteral("Rent"), -f.paidTowardCurrentCycle});
        const auto add = [&statement](const QString& category, const QList<MoveOutChargeLine>& group) {
            for (const MoveOutChargeLine& line : group)
                statement.append({category, line.outstandingMinorUnits});
        };
        add(QStringLiteral("Rent"), lines.rent);
        add(QStringLiteral("Utilities"), lines.utility);
        add(QStringLiteral("Late Fees"), lines.lateFee);
        add(QStringLiteral("Other Charges"), lines.other);
        if (f.unallocatedApplied > 0)
            statement.append({QStringLiteral("Payments"), -f.unallocatedApplied});
        for (const DepositAllocationLine& line : allocation)
            statement.append({QStringLiteral("Security Deposit"), -line.amountMinorUnits});
        if (f.refund > 0)
            statement.append({QStringLiteral("Security Deposit"), -f.refund});
        if (f.prorationCredit > 0)
            statement.append({QStringLiteral("Tenant Credit"), -f.prorationCredit});
        if (f.unallocatedLeftOver > 0)
            statement.append({QStringLiteral("Tenant Credit"), -f.unallocatedLeftOver});
        // It closes with what the settlement did, each part apart, as the result says it.
        const MoveOutOutcome outcome = moveOutOutcome(f);
        if (outcome.owed > 0)
            statement.append({QStringLiteral("Net Position"), outcome.owed});
        if (outcome.refund > 0)
            statement.append({QStringLiteral("Net Position"), -outcome.refund});
        if (outcome.credit > 0)
            statement.append({QStringLiteral("Net Position"), -outcome.credit});
        if (outcome.fullySettled())
            statement.append({QStringLiteral("Net Position"), 0});
        return statement;
    }

    // The credit's page shows its paise, and its refund dialog takes exactly what remains: once all
    // is refunded the credit is closed, with no "Refund" offered any more.
    void refundTheWholeCredit(const QString& tenancyId, qint64 credit)
    {
        auto page = std::make_unique<TenantCreditDetailScreen>(m_owner.workspaceId, tenancyId,
                                                               QStringLiteral("Asha Rao"), QString(), QString());
        TenantCreditDetailScreen* detail = page.get();
        m_layers->navigator()->push<bool>(std::move(page));
        QTRY_VERIFY_WITH_TIMEOUT(detail->credit().has_value(), kTimeout);
        const QString remaining = formatRupeesWithPaise(credit);
        QVERIFY(shownLabelTexts(detail, QStringLiteral("amountValue")).contains(remaining));
        auto* refund = shownChild<AppButton>(detail, QStringLiteral("refundButton"));
        QVERIFY(refund);
        refund->click();
        TenantCreditRefundDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (dialog = qobject_cast<TenantCreditRefundDialog*>(m_layers->navigator()->topRoute())) != nullptr, kTimeout);
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("refundRemaining"))->text(),
                 QStringLiteral("Remaining balance: ") + remaining);
        dialog->findChild<AppTextField*>(QStringLiteral("refundAmountField"))
            ->lineEdit()
            ->setText(QStringLiteral("%1.%2").arg(credit / 100).arg(credit % 100, 2, 10, QLatin1Char('0')));
        dialog->submit();
        QTRY_VERIFY_WITH_TIMEOUT(detail->credit() && detail->credit()->state == TenantCreditState::refunded, kTimeout);
        QVERIFY(!shownChild<AppButton>(detail, QStringLiteral("refundButton")));
        detail->dismiss();
    }

    static qint64 sqlNumber(const QString& sql, const QString& tenancyId)
    {
        return LedgerSeed::sqlValue(
                   QString(sql).replace(QStringLiteral(":tenancy"), QLatin1Char('\'') + tenancyId + QLatin1Char('\'')))
            .toLongLong();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_owner = LiveSignIn::sharedOwner(QStringLiteral("move-out-cases"));
        m_layers = pageTestWindow(QSize(900, 900));
    }

    void cleanupTestCase() { m_layers.reset(); }

    void previewEqualsWhatIsBooked_data() { addCaseRows(cases()); }

    void previewEqualsWhatIsBooked()
    {
        QFETCH(int, index);
        const MoveOutCase& c = cases()[index];
        // Each case settles its tenancy before the next starts, so the workspace-wide generation of
        // a case touches no other case's tenancy.
        const auto tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, c.start, kRent, kDueDay);
        Ledger ledger(m_owner.workspaceId, tenancy);
        c.seed(ledger);

        auto page = std::make_unique<MoveOutSettlementScreen>(m_owner.workspaceId, LedgerSeed::tenantOf(tenancy));
        MoveOutSettlementScreen* screen = page.get();
        m_layers->navigator()->push<bool>(std::move(page));
        screen->pickMoveOutDate(c.moveOut);
        QTRY_COMPARE_WITH_TIMEOUT(screen->status(), MoveOutSettlementScreen::LoadStatus::loaded, kTimeout);
        if (c.typedCurrentCycle) {
            shownChild<QPushButton>(screen, QStringLiteral("adjustButton"))->click();
            auto* field =
                shownChild<AppTextField>(screen, QStringLiteral("allocationField:") +
                                                     QString::fromLatin1(MoveOutSettlementScreen::kCurrentCycleKey));
            QVERIFY(field);
            field->lineEdit()->setText(*c.typedCurrentCycle);
        }

        const MoveOutFigures f = *screen->figures();
        const MoveOutChargeLines lines = screen->chargeLines();
        const QList<DepositAllocationLine> allocation = screen->allocation().lines();
        QCOMPARE(f.net, c.expectedNet);
        QCOMPARE(f.credit, c.expectedCredit);

        // What becomes of the money, each part with its own figure: they net to the case's net, and
        // the credit, which Tenant Credits refunds, is never among the refund to pay out now.
        const MoveOutOutcome outcome = moveOutOutcome(f);
        QCOMPARE(outcome.owed - outcome.refund - outcome.credit, c.expectedNet);
        QCOMPARE(outcome.credit, c.expectedCredit);
        QCOMPARE(outcome.refund, f.refund);
        QStringList captions;
        QStringList amounts;
        if (outcome.owed >= 1) {
            captions << QStringLiteral("Tenant Owes");
            amounts << formatRupeesOfPaise(outcome.owed);
        }
        if (outcome.refund >= 1) {
            captions << QStringLiteral("Refund To Tenant");
            amounts << formatRupeesOfPaise(outcome.refund);
        }
        if (outcome.credit >= 1) {
            captions << QStringLiteral("Tenant Credit");
            amounts << formatRupeesWithPaise(outcome.credit);
        }
        if (captions.isEmpty()) {
            captions << QStringLiteral("Fully Settled");
            amounts << QStringLiteral("₹0");
        }
        QCOMPARE(shownLabelTexts(screen, QStringLiteral("netCaption")), captions);
        QCOMPARE(shownLabelTexts(screen, QStringLiteral("netAmount")), amounts);
        QCOMPARE(shownChild<QWidget>(screen, QStringLiteral("paymentsAndCreditCard")) != nullptr,
                 f.credit > 0 || f.unallocatedApplied > 0);

        shownChild<AppButton>(screen, QStringLiteral("confirmSettlementButton"))->click();
        confirmInDialog();
        QTRY_VERIFY_WITH_TIMEOUT(screen->settlement().has_value() || screen->settleError().has_value(), kTimeout);
        QCOMPARE(screen->settleError(), std::nullopt);
        const TenancySettlement s = *screen->settlement();

        // What the settlement booked, total by total.
        QCOMPARE(bookedTotals(s), previewedTotals(f));
        QCOMPARE(moveOutOutcome(s).owed, outcome.owed);
        QCOMPARE(moveOutOutcome(s).refund, outcome.refund);
        QCOMPARE(moveOutOutcome(s).credit, outcome.credit);
        QCOMPARE(shownLabelTexts(screen, QStringLiteral("resultNet")).size(), captions.size());

        // What the statement lists.
        SupabaseTenancySettlementRepository settlements(SupabaseInitializer::client());
        QList<Line> listed;
        for (const SettlementStatementLine& line : awaitTask(settlements.getStatementLines(m_owner.workspaceId, s.id)))
            listed.append({line.category, line.amountMinorUnits});
        QCOMPARE(listed, statementOf(f, lines, allocation));

        // The ledger afterwards: what is still owed is what neither the unallocated money nor the
        // deposit paid; rent after the move-out owes nothing; the deposit, the credit and what stays
        // unallocated are as shown.
        const QString id = tenancy.tenancyId;
        const qint64 stillOwed = sqlNumber(
            QStringLiteral(
                "select coalesce(sum(greatest(c.amount - coalesce(c.paid, 0), 0)), 0) from ("
                " select r.amount_minor_units amount, (select sum(a.amount_minor_units) from "
                "public.payment_allocations a"
                "  where a.rent_charge_id = r.id) paid from public.rent_charges r where r.tenancy_id = :tenancy"
                " union all select u.total_amount_minor_units, (select sum(a.amount_minor_units) from "
                "public.payment_allocations a"
                "  where a.charge_id = u.charge_id) from public.utility_charges u where u.tenancy_id = :tenancy"
                " union all select f.amount_minor_units, (select sum(a.amount_minor_units) from "
                "public.payment_allocations a"
                "  where a.charge_id = f.charge_id) from public.late_fee_charges f where f.tenancy_id = :tenancy"
                "  and not exists (select 1 from public.late_fee_adjustments ad where ad.late_fee_charge_id = f.id)"
                " union all select o.amount_minor_units, (select sum(a.amount_minor_units) from "
                "public.payment_allocations a"
                "  where a.charge_id = o.charge_id) from public.other_charges o where o.tenancy_id = :tenancy) c"),
            id);
        QCOMPARE(stillOwed, f.totalCharges - f.unallocatedApplied - f.allocated);
        QCOMPARE(
            sqlNumber(
                QStringLiteral(
                    "select count(*) from public.rent_charges r where r.tenancy_id = :tenancy and r.due_date > '%1'"
                    " and r.amount_minor_units > (select coalesce(sum(a.amount_minor_units), 0)"
                    " from public.payment_allocations a where a.rent_charge_id = r.id)")
                    .arg(c.moveOut.toString(Qt::ISODate)),
                id),
            0);
        QCOMPARE(sqlNumber(QStringLiteral(
                               "select coalesce(sum(p.amount_minor_units - coalesce((select sum(a.amount_minor_units)"
                               " from public.payment_allocations a where a.payment_id = p.id), 0)), 0)"
                               " from public.payments p where p.tenancy_id = :tenancy"),
                           id),
                 f.unallocatedLeftOver);
        QCOMPARE(
            sqlNumber(QStringLiteral(
                          "select coalesce(sum(t.amount_minor_units), 0) from public.security_deposit_transactions t"
                          " join public.security_deposits d on d.id = t.security_deposit_id"
                          " where d.tenancy_id = :tenancy and t.transaction_type = 'deduction'"
                          " and t.settlement_id is not null"),
                      id),
            f.allocated);
        QCOMPARE(
            sqlNumber(QStringLiteral(
                          "select coalesce(sum(t.amount_minor_units), 0) from public.security_deposit_transactions t"
                          " join public.security_deposits d on d.id = t.security_deposit_id"
                          " where d.tenancy_id = :tenancy and t.transaction_type = 'refund'"),
                      id),
            f.refund);
        QCOMPARE(sqlNumber(QStringLiteral(
                               "select coalesce(sum(t.amount_minor_units), 0) from public.tenant_credit_transactions t"
                               " join public.tenant_credits k on k.id = t.tenant_credit_id"
                               " where k.tenancy_id = :tenancy and t.transaction_type = 'issued'"),
                           id),
                 f.credit);
        if (f.credit > 0)
            refundTheWholeCredit(tenancy.tenancyId, f.credit);
        QCOMPARE(sqlNumber(QStringLiteral("select count(*) from public.payments p where p.tenancy_id = :tenancy and"
                                          " p.amount_minor_units < (select coalesce(sum(a.amount_minor_units), 0)"
                                          " from public.payment_allocations a where a.payment_id = p.id)"),
                           id),
                 0);
        screen->dismiss();
    }
};

QTEST_MAIN(LiveTestMoveOutSettlementCases)
#include "live_test_move_out_settlement_cases.moc"
