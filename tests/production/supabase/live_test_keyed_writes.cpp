// Every write of the repositories carries a key, and a line that loses answers books nothing twice:
//   * the same write sent again with its key answers with the row booked the first time, and the
//     back end holds that one row; the key with another value is refused with the repository's
//     sentence;
//   * through a proxy that lets the back end do the work and loses the answer, the network layer's
//     own resend is answered with the booked row, and a cut answer gives the failure whose outcome
//     is unknown, with the sentence that says so; tried again with the key, the write is finished,
//     one row still.

#include "production/repositories/repository_failure.h"
#include "production/supabase/repositories/supabase_late_fee_repository.h"
#include "production/supabase/repositories/supabase_other_charge_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_property_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_security_deposit_repository.h"
#include "production/supabase/repositories/supabase_tenancy_repository.h"
#include "production/supabase/repositories/supabase_tenancy_settlement_repository.h"
#include "production/supabase/repositories/supabase_tenant_credit_repository.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"
#include "production/supabase/repositories/supabase_unit_repository.h"
#include "production/supabase/repositories/supabase_utility_charge_repository.h"
#include "production/supabase/repositories/supabase_utility_config_repository.h"

#include "support/await_task.h"
#include "support/fault_proxy.h"
#include "support/ledger_seed.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"
#include "support/local_backend.h"

#include <QTest>
#include <QUuid>

#include <functional>
#include <map>

namespace {

// What a row writes on: a workspace with an active tenancy that holds a deposit of ₹5,000, a late
// fee on overdue rent and a credit of ₹2,500, a tenancy without a deposit, and a vacant unit.
struct Fixture {
    QString workspaceId;
    LedgerSeed::Tenancy tenancy;
    // Setting up a deposit needs this one, since the other tenancy already has its deposit and
    // can't take a second.
    LedgerSeed::Tenancy undeposited;
    QString vacantUnitId;
    QString depositId;
    QString lateFeeId;
    QString creditId;
    // The rent the payment is allocated to and the late fee was raised on. It is not among
    // variables(), as no count query names it.
    QString rentChargeId;
    QString tag; // names what the fixture's writes make, so that rows of other fixtures are not counted
    QDate today;

    // Values for the :'name' placeholders in the count queries of writes(). A query with a new
    // placeholder needs an entry here. Note that 'undeposited' stands for the unit of that
    // tenancy, not for the tenancy itself.
    QList<std::pair<QString, QString>> variables() const
    {
        return {{QStringLiteral("ws"), workspaceId},
                {QStringLiteral("tenancy"), tenancy.tenancyId},
                {QStringLiteral("unit"), tenancy.unitId},
                {QStringLiteral("vacant"), vacantUnitId},
                {QStringLiteral("deposit"), depositId},
                {QStringLiteral("fee"), lateFeeId},
                {QStringLiteral("credit"), creditId},
                {QStringLiteral("property"), tenancy.propertyId},
                {QStringLiteral("undeposited"), undeposited.unitId},
                {QStringLiteral("tag"), tag}};
    }
};

// Builds a starting point of its own for each test row. That matters because some writes use
// theirs up: a settlement ends the tenancy and the deposit refund empties the deposit. The seeding
// does not go through the repositories under test, so the keyed writes are the only ones of theirs
// in play.
Fixture fixtureIn(const QString& workspaceId)
{
    Fixture f;
    f.workspaceId = workspaceId;
    f.today = LedgerSeed::businessToday();
    // Starts 60 days back, and the seeded rent falls due on that first day, which makes it overdue
    // and lets it carry a late fee.
    f.tenancy = LedgerSeed::addTenancy(workspaceId, f.today.addDays(-60), 1000000);
    f.undeposited = LedgerSeed::addTenancy(workspaceId, f.today.addDays(-30), 800000);
    f.vacantUnitId = LedgerSeed::addVacantUnit(workspaceId);
    // The ids are chosen here and not by the database, so the script below can link its rows by
    // them and the fixture knows them without reading anything back.
    f.depositId = LedgerSeed::unknownId();
    f.lateFeeId = LedgerSeed::unknownId();
    f.creditId = LedgerSeed::unknownId();
    f.rentChargeId = LedgerSeed::unknownId();
    f.tag = LedgerSeed::unknownId().left(8);
    // A rent charge and a late fee each need a row in charges first, so the chained inserts pass
    // the generated charge ids on. The final select joins fee_ledger and rent without a condition,
    // which yields one row because each of them holds exactly one. The deposit starts with a
    // balance of 500000 and the credit with 250000; the refunds below are chosen against these
    // figures.
    LiveClient::runSql(
        QStringLiteral(
            "insert into public.security_deposits (id, workspace_id, unit_id, tenancy_id, agreed_amount_minor_units)\n"
            "  values (:'deposit', :'ws', :'unit', :'tenancy', 500000);\n"
            "insert into public.security_deposit_transactions (workspace_id, security_deposit_id, transaction_type,\n"
            "  amount_minor_units, transaction_date) values (:'ws', :'deposit', 'received', 500000, :'start');\n"
            "with rent_ledger as (insert into public.charges (workspace_id, tenancy_id, charge_type, "
            "amount_minor_units)\n"
            "    values (:'ws', :'tenancy', 'rent', 1000000) returning id),\n"
            "  rent as (insert into public.rent_charges (id, workspace_id, tenancy_id, charge_id, due_date,\n"
            "    amount_minor_units, status) select :'rent', :'ws', :'tenancy', id, :'start', 1000000, 'pending'\n"
            "    from rent_ledger returning id),\n"
            "  fee_ledger as (insert into public.charges (workspace_id, tenancy_id, charge_type, amount_minor_units)\n"
            "    values (:'ws', :'tenancy', 'late_fee', 50000) returning id)\n"
            "insert into public.late_fee_charges (id, workspace_id, tenancy_id, charge_id, source_rent_charge_id,\n"
            "  amount_minor_units, status) select :'fee', :'ws', :'tenancy', fee_ledger.id, rent.id, 50000, 'unpaid'\n"
            "  from fee_ledger, rent;\n"
            "insert into public.tenant_credits (id, workspace_id, tenancy_id) values (:'credit', :'ws', :'tenancy');\n"
            "insert into public.tenant_credit_transactions (workspace_id, tenant_credit_id, transaction_type,\n"
            "  amount_minor_units, transaction_date) values (:'ws', :'credit', 'issued', 250000, :'start');\n"),
        {{QStringLiteral("ws"), workspaceId},
         {QStringLiteral("unit"), f.tenancy.unitId},
         {QStringLiteral("tenancy"), f.tenancy.tenancyId},
         {QStringLiteral("deposit"), f.depositId},
         {QStringLiteral("fee"), f.lateFeeId},
         {QStringLiteral("credit"), f.creditId},
         {QStringLiteral("rent"), f.rentChargeId},
         {QStringLiteral("start"), f.today.addDays(-60).toString(Qt::ISODate)}});
    return f;
}

// One write of a repository with the given key; `other` changes one of its values. The id of the
// row the back end answered with.
using Write = std::function<QCoro::Task<QString>(SupabaseClient&, const Fixture&, QString key, bool other)>;

// Like the writes after it, this coroutine copies the key but keeps the fixture and the client by
// reference, so both must live until the task is finished. The changed value is the name; the
// location, by which the rows are counted, stays the same, so a second row booked with the other
// name would be counted too.
QCoro::Task<QString> createProperty(SupabaseClient& client, const Fixture& f, QString key, bool other)
{
    // The repository is a temporary that lives until the end of the full expression, and so across
    // the awaited call.
    co_return (co_await SupabasePropertyRepository(client).createProperty(
                   other ? QStringLiteral("Hill Top") : QStringLiteral("Hill Side"), PropertyType::residential, f.tag,
                   f.workspaceId, key))
        .id;
}

QCoro::Task<QString> createUnit(SupabaseClient& client, const Fixture& f, QString key, bool other)
{
    // The label can be fixed because the unit goes into the fixture's own property, where the
    // count query looks for it.
    co_return (co_await SupabaseUnitRepository(client).createUnit(QStringLiteral("C-7"), other ? 9000 : 8000,
                                                                  f.tenancy.propertyId, f.workspaceId, key))
        .id;
}

QCoro::Task<QString> createTenant(SupabaseClient& client, const Fixture& f, QString key, bool other)
{
    // Here the other value is a missing phone number, not a different one: a value left out must
    // count as a change as well.
    co_return (co_await SupabaseTenantRepository(client).createTenant(
                   QStringLiteral("Ravi Kumar ") + f.tag,
                   other ? std::nullopt : std::optional(QStringLiteral("98450 11111")), f.workspaceId, key))
        .id;
}

QCoro::Task<QString> startTenancy(SupabaseClient& client, const Fixture& f, QString key, bool other)
{
    // Uses the tenant of the seeded tenancy, who thereby gets a second unit. The rows are counted
    // by the vacant unit, which has no tenancy until this write.
    co_return (co_await SupabaseTenancyRepository(client).startTenancy(f.vacantUnitId, f.tenancy.tenantId, f.today,
                                                                       other ? 900000 : 800000, std::nullopt,
                                                                       f.workspaceId, key))
        .id;
}

QCoro::Task<QString> createLateFeeRule(SupabaseClient& client, const Fixture& f, QString key, bool other)
{
    // Only the 5 becomes a 7. The tenancy stays the same, and the rule is counted by it.
    co_return (co_await SupabaseLateFeeRepository(client).createRule(
                   f.workspaceId, f.tenancy.tenancyId, LateFeeType::flat, 50000, other ? 7 : 5, std::nullopt, key))
        .id;
}

QCoro::Task<QString> createUtilityConfig(SupabaseClient& client, const Fixture& f, QString key, bool other)
{
    // In fixed mode only the amount is given and the other optional values stay empty, so the
    // amount is what the changed write differs in.
    co_return (co_await SupabaseUtilityConfigRepository(client).createConfig(
                   f.workspaceId, f.tenancy.unitId, UtilityType::water, UtilityBillingMode::fixed, std::nullopt,
                   std::nullopt, qint64(other ? 60000 : 50000), std::nullopt, key))
        .id;
}

QCoro::Task<QString> createDeposit(SupabaseClient& client, const Fixture& f, QString key, bool other)
{
    // Goes to the tenancy without a deposit, as the other one would be refused for having one
    // already, whatever the key.
    co_return (co_await SupabaseSecurityDepositRepository(client).createDeposit(
                   f.workspaceId, f.undeposited.unitId, f.undeposited.tenancyId, other ? 300000 : 200000, key))
        .id;
}

// The refund of the whole balance: sent again, it would be more than what is left. (A transaction
// keeps no id: its amount stands for it.)
QCoro::Task<QString> refundDeposit(SupabaseClient& client, const Fixture& f, QString key, bool other)
{
    // Once the 500000 are refunded nothing is left, so the changed amount of 400000 would also be
    // over the balance. The test still expects the sentence about the key, which means the key has
    // to be looked at before the balance.
    co_return QString::number((co_await SupabaseSecurityDepositRepository(client).addTransaction(
                                   f.workspaceId, f.depositId, SecurityDepositTransactionType::refund,
                                   other ? 400000 : 500000, f.today, std::nullopt, key))
                                  .amountMinorUnits);
}

QCoro::Task<QString> createRentCharge(SupabaseClient& client, const Fixture& f, QString key, bool other)
{
    // Due today, which sets it apart from the seeded rent due 60 days ago. The count query
    // compares the due date with the back end's own business day, so both sides must agree on what
    // today is.
    co_return (co_await SupabaseRentChargeRepository(client).createRentCharge(f.workspaceId, f.tenancy.tenancyId,
                                                                              other ? 1000100 : 1000000, f.today, key))
        .id;
}

QCoro::Task<QString> createOtherCharge(SupabaseClient& client, const Fixture& f, QString key, bool other)
{
    // The description is what changes; amount and date stay equal, so the refusal shows that text
    // is compared as well.
    co_return (co_await SupabaseOtherChargeRepository(client).createOtherCharge(
                   f.workspaceId, f.tenancy.tenancyId,
                   other ? QStringLiteral("Broken door") : QStringLiteral("Broken window pane"), 120000, f.today, key))
        .id;
}

QCoro::Task<QString> createUtilityBill(SupabaseClient& client, const Fixture& f, QString key, bool other)
{
    // The bill covers the whole current month: one month on and one day back gives its last day,
    // whether the month has 28 or 31 days.
    const QDate start(f.today.year(), f.today.month(), 1);
    // Kept in one variable because it is passed for two parameters, which then change together.
    const qint64 amount = other ? 60000 : 50000;
    co_return (co_await SupabaseUtilityChargeRepository(client).createCharge(
                   f.workspaceId, f.tenancy.unitId, f.tenancy.tenancyId, UtilityType::water, UtilityBillingMode::fixed,
                   start, start.addMonths(1).addDays(-1), std::nullopt, std::nullopt, std::nullopt, amount, amount,
                   key))
        .id;
}

// (A waiver is kept as the fact that the fee was waived; the rows it made are counted.)
QCoro::Task<QString> waiveLateFee(SupabaseClient& client, const Fixture& f, QString key, bool other)
{
    // The call's result is not used and a constant is returned, so equal answers prove nothing for
    // this write. The proof lies in the count of adjustments and in the refusal of another reason.
    co_await SupabaseLateFeeRepository(client).waiveCharge(
        f.workspaceId, f.lateFeeId, LateFeeAdjustmentReason::waived,
        other ? QStringLiteral("Another reason") : QStringLiteral("Paid late by the bank"), key);
    co_return QStringLiteral("waived");
}

QCoro::Task<QString> recordPayment(SupabaseClient& client, const Fixture& f, QString key, bool other)
{
    // The line stays at 300000 when the payment becomes 300100, so the changed write differs in
    // its total alone. The rent of 1000000 leaves room for either.
    const QList<PaymentAllocationLine> lines{{PayableChargeType::rent, f.rentChargeId, 300000}};
    co_return (co_await SupabasePaymentRepository(client).recordPaymentWithAllocations(
                   f.workspaceId, f.tenancy.tenancyId, other ? 300100 : 300000, PaymentMethod::upi,
                   QDateTime(f.today, QTime(11, 30)), QStringLiteral("UPI 42"), lines, key))
        .id;
}

QCoro::Task<QString> refundCredit(SupabaseClient& client, const Fixture& f, QString key, bool other)
{
    // Unlike the deposit refund, a repeat would fit the balance: 100000 twice is less than 250000,
    // and the changed 150000 is exactly what the first leaves. Only the key can stop a second
    // booking here, so the balance can't hide a mistake.
    co_return QString::number(
        (co_await SupabaseTenantCreditRepository(client).refundCredit(
             f.workspaceId, f.creditId, other ? 150000 : 100000, f.today, QStringLiteral("UPI"), key))
            .amountMinorUnits);
}

QCoro::Task<QString> settleMoveOut(SupabaseClient& client, const Fixture& f, QString key, bool other)
{
    // No allocations are passed, so the move-out date is the one value that changes; a day earlier
    // is still well inside the tenancy.
    co_return (co_await SupabaseTenancySettlementRepository(client).settleMoveOut(
                   f.workspaceId, f.tenancy.tenancyId, other ? f.today.addDays(-1) : f.today, {}, key))
        .id;
}

// One row of the table both data-driven tests run through. They know nothing else about a write,
// so all that differs from one repository to another has to be expressed here.
struct KeyedWrite {
    Write write;
    // Picks out the request whose answer the proxy spoils, and is also searched for in the
    // recorded request lines, so anything that follows it in the line does not matter.
    QByteArray request; // the request line that carries it
    // Must give exactly 1 after the write. It should not filter on the value that `other` changes,
    // or a second row booked with that value would go unseen.
    QString countSql;   // the rows of its kind the fixture's scope holds
    QString keyUsedSentence;
    // Where it is true, the answer must equal the key itself. The refunds answer with an amount,
    // the waiver with a constant and the settlement with an id that is not compared with the key;
    // for these, only the answers of two tries are compared.
    bool keyIsRowId = true; // else the answer is told by a value of it
};

// Built on the first call and kept for the whole run, so the tests can hold references into it. An
// entry added here is picked up by both tests; one that leaves out the last value keeps keyIsRowId
// true.
const std::map<QString, KeyedWrite>& writes()
{
    static const std::map<QString, KeyedWrite> table{
        {QStringLiteral("property"),
         {&createProperty, "POST /rest/v1/properties",
          QStringLiteral("select count(*) from public.properties where workspace_id = :'ws' and location = :'tag'"),
          QString::fromUtf8(SupabasePropertyRepository::kKeyUsedMessage)}},
        {QStringLiteral("unit"),
         {&createUnit, "POST /rest/v1/units",
          QStringLiteral("select count(*) from public.units where property_id = :'property' and label = 'C-7'"),
          QString::fromUtf8(SupabaseUnitRepository::kKeyUsedMessage)}},
        {QStringLiteral("tenant"),
         {&createTenant, "POST /rest/v1/tenants",
          QStringLiteral("select count(*) from public.tenants where workspace_id = :'ws' and full_name = 'Ravi Kumar ' "
                         "|| :'tag'"),
          QString::fromUtf8(SupabaseTenantRepository::kKeyUsedMessage)}},
        {QStringLiteral("tenancy"),
         {&startTenancy, "POST /rest/v1/tenancies",
          QStringLiteral("select count(*) from public.tenancies where unit_id = :'vacant'"),
          QString::fromUtf8(SupabaseTenancyRepository::kKeyUsedMessage)}},
        {QStringLiteral("late fee rule"),
         {&createLateFeeRule, "POST /rest/v1/late_fee_rules",
          QStringLiteral("select count(*) from public.late_fee_rules where tenancy_id = :'tenancy'"),
          QStringLiteral("This late fee rule was already saved with other details. Close the dialog and check the "
                         "rule.")}},
        {QStringLiteral("utility configuration"),
         {&createUtilityConfig, "POST /rest/v1/utility_configs",
          QStringLiteral("select count(*) from public.utility_configs where unit_id = :'unit'"),
          QStringLiteral("This configuration was already saved with other details. Close the dialog and check the "
                         "utilities.")}},
        {QStringLiteral("security deposit"),
         {&createDeposit, "POST /rest/v1/security_deposits",
          QStringLiteral("select count(*) from public.security_deposits where unit_id = :'undeposited'"),
          QStringLiteral("This security deposit was already set up with other details. Close the dialog and check "
                         "the deposit.")}},
        {QStringLiteral("deposit refund"),
         {&refundDeposit, "POST /rest/v1/security_deposit_transactions",
          QStringLiteral("select count(*) from public.security_deposit_transactions where security_deposit_id = "
                         ":'deposit' and transaction_type = 'refund'"),
          QStringLiteral("This transaction was already recorded with other details. Close the dialog and check the "
                         "history."),
          false}},
        {QStringLiteral("rent charge"),
         {&createRentCharge, "POST /rest/v1/rpc/create_rent_charge",
          QStringLiteral("select count(*) from public.rent_charges where tenancy_id = :'tenancy' and due_date = "
                         "public.business_today()"),
          QStringLiteral("This rent charge was already added with other details. Close the dialog and check the "
                         "charges.")}},
        {QStringLiteral("other charge"),
         {&createOtherCharge, "POST /rest/v1/rpc/create_other_charge",
          QStringLiteral("select count(*) from public.other_charges where tenancy_id = :'tenancy'"),
          QStringLiteral("This charge was already added with other details. Close the dialog and check the "
                         "charges.")}},
        {QStringLiteral("utility bill"),
         {&createUtilityBill, "POST /rest/v1/rpc/create_utility_charge",
          QStringLiteral("select count(*) from public.utility_charges where unit_id = :'unit'"),
          QStringLiteral("This bill was already saved with other details. Close the dialog and check the bills.")}},
        {QStringLiteral("late fee waiver"),
         {&waiveLateFee, "POST /rest/v1/rpc/waive_late_fee_charge",
          QStringLiteral("select count(*) from public.late_fee_adjustments where late_fee_charge_id = :'fee'"),
          QStringLiteral("This late fee was already waived with another reason."), false}},
        {QStringLiteral("payment"),
         {&recordPayment, "POST /rest/v1/rpc/record_payment_with_allocations",
          QStringLiteral("select count(*) from public.payments where tenancy_id = :'tenancy'"),
          QStringLiteral("This payment was already recorded with other details. Close the dialog and check the "
                         "payments.")}},
        {QStringLiteral("credit refund"),
         {&refundCredit, "POST /rest/v1/rpc/refund_tenant_credit",
          QStringLiteral("select count(*) from public.tenant_credit_transactions where tenant_credit_id = :'credit' "
                         "and transaction_type = 'refunded'"),
          QStringLiteral("This refund was already recorded with other details. Close the dialog and check the "
                         "refund history."),
          false}},
        {QStringLiteral("move-out settlement"),
         {&settleMoveOut, "POST /rest/v1/rpc/settle_tenancy_move_out",
          QStringLiteral("select count(*) from public.tenancy_settlements where tenancy_id = :'tenancy'"),
          QStringLiteral("This tenancy was already settled with other figures."), false}},
    };
    return table;
}

// The key is compared as text with the id the back end returns, and that comes without braces;
// with them the comparison would fail even for the right row.
QString newKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The failure a write ended with, or none.
std::optional<RepositoryFailure> failureOf(const std::function<QString()>& run)
{
    // Runs the write and drops its result; a caller that needs it has to store it inside the
    // function it passes. What is returned is a copy as a plain RepositoryFailure, so the type of
    // a derived failure is lost. Exceptions of other types are not caught and make the test fail.
    try {
        run();
    } catch (const RepositoryFailure& failure) {
        return failure;
    }
    return std::nullopt;
}

} // namespace

// Works with two clients of the same user: the owner's own reaches the back end directly, and
// m_lossy goes through the proxy. Fixtures and counts use neither the proxy nor m_lossy, so a
// fault set up for a write can't hit them.
class LiveTestKeyedWrites : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("keyed-writes"));
        // The proxy has to exist before the second client, which is built on its address.
        m_proxy = std::make_unique<FaultProxy>(QUrl(LocalBackend::url()));
        // Signs in with the owner's email, so it may write to the same workspace and a refusal
        // can't come from missing rights.
        m_lossy = LiveSignIn::clientOf(m_owner.email, m_proxy->url());
    }

    void aWriteSentAgainIsBookedOnce_data()
    {
        QTest::addColumn<QString>("name");
        for (const auto& [name, write] : writes())
            QTest::newRow(qPrintable(name)) << name;
    }

    void aWriteSentAgainIsBookedOnce()
    {
        QFETCH(QString, name);
        const KeyedWrite& row = writes().at(name);
        // A fresh fixture for each row, so that the count starts from zero and no earlier row has
        // used up a balance or a tenancy.
        const Fixture f = fixtureIn(m_owner.workspaceId);
        const QString key = newKey();
        SupabaseClient& client = *m_owner.client;
        const QString first = awaitTask(row.write(client, f, key, false));
        const QString again = awaitTask(row.write(client, f, key, false));
        if (row.keyIsRowId)
            QCOMPARE(first, key);
        QCOMPARE(again, first);
        // Equal answers alone are not enough: a deposit refund answers with its amount, which
        // would be the same for two rows. The count settles it.
        QCOMPARE(LedgerSeed::sqlValue(row.countSql, f.variables()), QStringLiteral("1"));

        // The same key with one value changed must be refused, not answered with the first row as
        // if the change had been saved.
        const auto refused = failureOf([&] { return awaitTask(row.write(client, f, key, true)); });
        QVERIFY(refused.has_value());
        QCOMPARE(refused->message(), row.keyUsedSentence);
        // The back end did answer, so it is certain that the changed write was not booked.
        QVERIFY(!refused->outcomeUnknown());
        QCOMPARE(LedgerSeed::sqlValue(row.countSql, f.variables()), QStringLiteral("1"));
    }

    void aLostAnswerIsFinishedByTryingAgain_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cut");
        // Each write gets two rows: one where the answer is dropped, which the network layer can
        // mend by itself, and one where it is cut off, which reaches the caller.
        for (const auto& [name, write] : writes()) {
            QTest::addRow("%s, its answer dropped: sent again by the client", qPrintable(name)) << name << false;
            QTest::addRow("%s, its answer cut off: tried again", qPrintable(name)) << name << true;
        }
    }

    void aLostAnswerIsFinishedByTryingAgain()
    {
        QFETCH(QString, name);
        QFETCH(bool, cut);
        const KeyedWrite& row = writes().at(name);
        const Fixture f = fixtureIn(m_owner.workspaceId);
        const QString key = newKey();
        // Discards the lines recorded for earlier rows, so that the count of sent requests below
        // covers this write alone.
        m_proxy->takeRequestLines();
        // The proxy counts over its whole life, so the test compares with the value from before.
        const int faultedBefore = m_proxy->faultedAnswers();
        // Set up before the write and for one answer only: the resend, or the second try, must get
        // through unharmed.
        m_proxy->faultAnswers(row.request, 1, cut ? FaultProxy::AnswerFault::cut : FaultProxy::AnswerFault::drop);

        std::optional<QString> answered;
        // Stores the answer from inside the function because failureOf drops it. If the write
        // throws, the assignment never happens and `answered` stays empty until the second try
        // fills it.
        const auto failure = failureOf([&] { return *(answered = awaitTask(row.write(*m_lossy, f, key, false))); });
        // Makes sure an answer was really lost; without this the test could pass on an undisturbed
        // line.
        QCOMPARE(m_proxy->faultedAnswers(), faultedBefore + 1);
        // The back end did the work whatever reached the client.
        QCOMPARE(LedgerSeed::sqlValue(row.countSql, f.variables()), QStringLiteral("1"));
        if (!cut && !failure) {
            // The network layer sent the request again on a new connection and had the answer.
            int sent = 0;
            for (const QByteArray& line : m_proxy->takeRequestLines())
                sent += line.contains(row.request) ? 1 : 0;
            // The request whose answer was dropped and at least one resend. A single one would
            // mean that the answer had not been lost at all.
            QVERIFY(sent >= 2);
        } else if (!cut) {
            // Now and then the network layer's own resend reads an answer damaged by the broken
            // connection under it: the outcome is then unknown, never a plain failure, and a try
            // with the key finishes it.
            QVERIFY2(failure->outcomeUnknown(), qPrintable(failure->cause()));
            answered = awaitTask(row.write(*m_lossy, f, key, false));
        } else {
            // A cut answer has to surface as a failure: if the write seemed to succeed here, a
            // damaged answer would have been taken for a whole one.
            QVERIFY(failure.has_value());
            QVERIFY(failure->outcomeUnknown());
            QCOMPARE(failure->message(), QString::fromUtf8(RepositoryFailure::kAnswerLostMessage));
            QVERIFY(!failure->cause().isEmpty());
            // The one fault is used up, so this try gets its answer. It must carry the same key,
            // since a new one would ask for a second booking.
            answered = awaitTask(row.write(*m_lossy, f, key, false));
        }
        // Each branch above leaves `answered` filled, either by the first call or by the second
        // try, so it can be read here.
        if (row.keyIsRowId)
            QCOMPARE(*answered, key);
        // Still one row after the second try, so that try was answered with the booked row and
        // added none.
        QCOMPARE(LedgerSeed::sqlValue(row.countSql, f.variables()), QStringLiteral("1"));
    }

    // A connection that is never made carried no request: that failure is a plain one.
    void aRefusedConnectionIsNoUnknownOutcome()
    {
        // The fixture is seeded in the real back end; only the write itself goes to the address
        // that does not answer.
        const Fixture f = fixtureIn(m_owner.workspaceId);
        // Points the client at a loopback port where no server is expected, so the connection is
        // refused at once and no request leaves.
        SupabaseClientOptions options = LiveClient::options(QStringLiteral("http://127.0.0.1:1"));
        SupabaseClient nowhere(options);
        // Awaited outside failureOf, so starting must succeed without a connection; only the write
        // may fail.
        awaitTask(nowhere.start());
        const auto failure = failureOf([&] { return awaitTask(createOtherCharge(nowhere, f, newKey(), false)); });
        QVERIFY(failure.has_value());
        // Nothing was sent, so nothing can have been booked and the user may simply try again. An
        // unknown outcome here would raise a needless doubt.
        QVERIFY(!failure->outcomeUnknown());
        QCOMPARE(failure->message(), QString::fromLatin1(RepositoryFailure::kNoConnectionMessage));
    }

private:
    LedgerSeed::Owner m_owner;
    // Declared before m_lossy, so it is destroyed after it: the client goes first and the proxy it
    // is connected to second.
    std::unique_ptr<FaultProxy> m_proxy;
    std::unique_ptr<SupabaseClient> m_lossy;
};

QTEST_GUILESS_MAIN(LiveTestKeyedWrites)
#include "live_test_keyed_writes.moc"
