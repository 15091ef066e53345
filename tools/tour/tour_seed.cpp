#include "tour_seed.h"

#include "platform/clock/clock.h"
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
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
#include "production/supabase/repositories/supabase_workspace_repository.h"
#include "production/supabase/supabase_initializer.h"
#include "support/await_task.h"

#include <QDateTime>
#include <QUuid>

#include <source_location>
#include <stdexcept>

namespace {

// Awaits one step of the seeding; a failure says which step it was.
template <typename T>
T done(QCoro::Task<T>&& task, std::source_location where = std::source_location::current())
{
    try {
        return awaitTask(std::move(task));
    } catch (const std::exception& failure) {
        throw std::runtime_error(QStringLiteral("Seeding failed (%1, line %2): %3")
                                     .arg(QString::fromLatin1(where.function_name()))
                                     .arg(where.line())
                                     .arg(QString::fromUtf8(failure.what()))
                                     .toStdString());
    }
}

constexpr const char* kPassword = "tour-of-the-window-42";

// One workspace being filled, with the repositories it is filled through.
class Filler {
public:
    Filler(SupabaseClient& client, QString workspaceId, QDate today)
        : m_ws(std::move(workspaceId))
        , m_today(today)
        , m_properties(client)
        , m_units(client)
        , m_tenants(client)
        , m_tenancies(client)
        , m_rent(client)
        , m_payments(client)
        , m_other(client)
        , m_lateFees(client)
        , m_deposits(client)
        , m_configs(client)
        , m_bills(client)
        , m_settlements(client)
        , m_credits(client)
    {
    }

    QString property(const QString& name, PropertyType type, const QString& location)
    {
        return done(m_properties.createProperty(name, type, location, m_ws)).id;
    }

    QString unit(const QString& propertyId, const QString& label, qint64 rentRupees)
    {
        return done(m_units.createUnit(label, rentRupees, propertyId, m_ws)).id;
    }

    // A tenant living in `unitId` since `start`; the tenancy's id.
    QString tenancy(const QString& unitId, const QString& tenant, const QString& phone, QDate start, qint64 rentRupees)
    {
        const Tenant person = done(m_tenants.createTenant(tenant, phone, m_ws));
        return done(m_tenancies.startTenancy(unitId, person.id, start, rentRupees * 100, std::nullopt, m_ws)).id;
    }

    void tenantWithoutTenancy(const QString& name, const QString& phone)
    {
        done(m_tenants.createTenant(name, phone, m_ws));
    }

    // Books what has fallen due, as the rent overview does when it loads.
    void generate()
    {
        done(m_rent.generateDueCharges(m_ws));
        done(m_lateFees.generateLateFees(m_ws));
    }

    QList<RentCharge> rentCharges(const QString& tenancyId)
    {
        QList<RentCharge> charges = done(m_rent.getRentCharges(m_ws, tenancyId));
        std::sort(charges.begin(), charges.end(),
                  [](const RentCharge& a, const RentCharge& b) { return a.dueDate < b.dueDate; });
        return charges;
    }

    // Pays the tenancy's first `count` rent charges in full, one payment each, and `partOfNext` paise
    // of the one after them.
    void payRent(const QString& tenancyId, int count, qint64 partOfNext = 0)
    {
        const QList<RentCharge> charges = rentCharges(tenancyId);
        const PaymentMethod methods[] = {PaymentMethod::upi, PaymentMethod::bank, PaymentMethod::cash};
        for (int i = 0; i < charges.size() && i <= count; ++i) {
            const qint64 amount = i < count ? charges[i].amountMinorUnits : partOfNext;
            if (amount <= 0)
                break;
            const QDateTime paidAt(charges[i].dueDate.addDays(1).startOfDay().addSecs(11 * 3600));
            done(m_payments.recordPaymentWithAllocations(
                m_ws, tenancyId, amount, methods[i % 3], std::min(paidAt, Clock::now()),
                i == 0 ? std::optional<QString>(QStringLiteral("UPI ref 4471 2290 1183")) : std::nullopt,
                {{PayableChargeType::rent, charges[i].id, amount}}));
        }
    }

    void lateFeeRule(const QString& tenancyId)
    {
        done(m_lateFees.createRule(m_ws, tenancyId, LateFeeType::flat, 50000, 3, std::nullopt));
    }

    void waiveFirstLateFee(const QString& tenancyId)
    {
        const QList<LateFeeCharge> fees = done(m_lateFees.getCharges(m_ws, tenancyId));
        if (!fees.isEmpty())
            done(m_lateFees.waiveCharge(m_ws, fees.first().id, LateFeeAdjustmentReason::waived,
                                        QStringLiteral("Paid late because of a bank holiday")));
    }

    void otherCharge(const QString& tenancyId, const QString& description, qint64 rupees, int daysAgo)
    {
        done(m_other.createOtherCharge(m_ws, tenancyId, description, rupees * 100, m_today.addDays(-daysAgo)));
    }

    void deposit(const QString& unitId, const QString& tenancyId, qint64 rupees, bool withDeduction)
    {
        const SecurityDeposit deposit = done(m_deposits.createDeposit(m_ws, unitId, tenancyId, rupees * 100));
        done(m_deposits.addTransaction(m_ws, deposit.id, SecurityDepositTransactionType::received, rupees * 100,
                                       m_today.addMonths(-3), std::nullopt));
        if (withDeduction)
            done(m_deposits.addTransaction(m_ws, deposit.id, SecurityDepositTransactionType::deduction, 250000,
                                           m_today.addDays(-12), QStringLiteral("Broken window latch replaced")));
    }

    // Metered electricity for the unit, with `bills` monthly bills up to last month.
    void meteredElectricity(const QString& unitId, const std::optional<QString>& tenancyId, const QString& meter,
                            int bills)
    {
        done(m_configs.createConfig(m_ws, unitId, UtilityType::electricity, UtilityBillingMode::metered, meter, 800,
                                    5000, std::nullopt));
        const QDate thisMonth(m_today.year(), m_today.month(), 1);
        qint64 reading = 12'000'000;
        for (int i = bills; i >= 1; --i) {
            const QDate start = thisMonth.addMonths(-i);
            const QDate end = start.addMonths(1).addDays(-1);
            const qint64 used = 140'500 + 10'250 * i;
            const qint64 total = used * 800 / 1000 + 5000;
            done(m_bills.createCharge(m_ws, unitId, tenancyId, UtilityType::electricity, UtilityBillingMode::metered,
                                      start, end, reading, reading + used, 800, 5000, total));
            reading += used;
        }
    }

    void fixedWater(const QString& unitId)
    {
        done(m_configs.createConfig(m_ws, unitId, UtilityType::water, UtilityBillingMode::fixed, std::nullopt,
                                    std::nullopt, 30000, std::nullopt));
    }

    // A tenancy that ended `daysAgo` with its rent unpaid.
    void closedOwing(const QString& unitId, const QString& tenant, int months, int daysAgo)
    {
        const QString id = tenancy(unitId, tenant, QStringLiteral("9811122233"), m_today.addMonths(-months), 12000);
        generate();
        payRent(id, 1);
        done(m_tenancies.endTenancy(m_today.addDays(-daysAgo), id));
    }

    // A tenancy settled today after its rent was paid to the end of the month that began today: the
    // rest of that month is the tenant's credit. Returns the credit's id.
    QString settledWithCredit(const QString& unitId, const QString& tenant, int months)
    {
        const QString id = tenancy(unitId, tenant, QStringLiteral("9900011122"), m_today.addMonths(-months), 18000);
        generate();
        payRent(id, months + 1);
        done(m_settlements.settleMoveOut(m_ws, id, m_today, {}));
        const std::optional<TenantCredit> credit = done(m_credits.getCredit(m_ws, id));
        return credit ? credit->id : QString();
    }

    void refund(const QString& creditId, qint64 rupees)
    {
        done(
            m_credits.refundCredit(m_ws, creditId, rupees * 100, m_today, QStringLiteral("Returned by bank transfer")));
    }

private:
    QString m_ws;
    QDate m_today;
    SupabasePropertyRepository m_properties;
    SupabaseUnitRepository m_units;
    SupabaseTenantRepository m_tenants;
    SupabaseTenancyRepository m_tenancies;
    SupabaseRentChargeRepository m_rent;
    SupabasePaymentRepository m_payments;
    SupabaseOtherChargeRepository m_other;
    SupabaseLateFeeRepository m_lateFees;
    SupabaseSecurityDepositRepository m_deposits;
    SupabaseUtilityConfigRepository m_configs;
    SupabaseUtilityChargeRepository m_bills;
    SupabaseTenancySettlementRepository m_settlements;
    SupabaseTenantCreditRepository m_credits;
};

void fillOne(Filler& f, const QDate& today)
{
    const QString property =
        f.property(TourNames::kMainProperty, PropertyType::residential, QStringLiteral("Koramangala, Bengaluru"));
    const QString unit = f.unit(property, TourNames::kMainUnit, 15000);
    const QString tenancy =
        f.tenancy(unit, TourNames::kMainTenant, QStringLiteral("9845012345"), today.addMonths(-1).addDays(-3), 15000);
    f.lateFeeRule(tenancy);
    f.generate();
    f.payRent(tenancy, 1);
    f.deposit(unit, tenancy, 30000, false);
    f.meteredElectricity(unit, tenancy, QStringLiteral("MTR-0001"), 1);
}

void fillMany(Filler& f, const QDate& today)
{
    const QString lake =
        f.property(TourNames::kMainProperty, PropertyType::residential, QStringLiteral("Koramangala, Bengaluru"));
    const QString mg = f.property(QStringLiteral("MG Road Commercial Complex"), PropertyType::commercial,
                                  QStringLiteral("MG Road, Bengaluru"));
    const QString nilayam =
        f.property(QStringLiteral("Sri Venkateshwara Nilayam Apartments, Phase II"), PropertyType::residential,
                   QStringLiteral("Plot 42, 3rd Cross, Jayanagar 4th Block, Bengaluru 560011"));
    f.property(QStringLiteral("Whitefield Plots"), PropertyType::commercial, QString());

    // The main tenancy: a long ledger.
    const QString a101 = f.unit(lake, TourNames::kMainUnit, 15000);
    const QString main =
        f.tenancy(a101, TourNames::kMainTenant, QStringLiteral("9845012345"), today.addMonths(-6).addDays(-2), 15000);
    f.lateFeeRule(main);

    struct Occupant {
        QString property;
        QString unit;
        QString tenant;
        int monthsAgo;
        int paidCharges; // -1: all
        qint64 partial;
        qint64 rent;
    };
    const QList<Occupant> occupants = {
        {lake, QStringLiteral("A-102"), QStringLiteral("Vikram Shah"), 2, -1, 0, 14500},
        {lake, QStringLiteral("A-103"), QStringLiteral("Meena Iyer"), 3, 1, 0, 16000},
        {lake, QStringLiteral("A-104"), QStringLiteral("Ravi Kumar"), 1, 1, 500000, 13000},
        {mg, QStringLiteral("Shop 1"), QStringLiteral("Bharat Electricals & Sons"), 5, -1, 0, 42000},
        {mg, QStringLiteral("Shop 2"), QStringLiteral("Priya Menon"), 4, 2, 0, 38000},
        {mg, QStringLiteral("Office 301"), QStringLiteral("Sundar Software Services Private Limited"), 2, 1, 1000000,
         95000},
        {nilayam, QStringLiteral("Flat G-1"), QStringLiteral("Venkatanarasimharajuvaripeta Subramaniam"), 3, -1, 0,
         22000},
        {nilayam, QStringLiteral("Flat 1-A"), QStringLiteral("Fatima Sheikh"), 0, 0, 0, 21000},
        {nilayam, QStringLiteral("Flat 1-B"), QStringLiteral("Arjun Reddy"), 2, 0, 0, 21000},
    };
    QStringList tenancies;
    QStringList units;
    for (const Occupant& o : occupants) {
        const QString unit = f.unit(o.property, o.unit, o.rent);
        units << unit;
        tenancies << f.tenancy(unit, o.tenant, QStringLiteral("98450%1").arg(tenancies.size() * 1111 + 10000),
                               today.addMonths(-o.monthsAgo).addDays(-1), o.rent);
    }
    // One tenancy that starts next week: no charges yet.
    const QString upcomingUnit = f.unit(nilayam, QStringLiteral("Flat 2-A"), 21000);
    f.tenancy(upcomingUnit, QStringLiteral("Neha Kapoor"), QStringLiteral("9845077777"), today.addDays(7), 21000);
    // Vacant units.
    f.unit(lake, TourNames::kVacantUnit, 15500);
    f.unit(mg, QStringLiteral("Shop 3"), 40000);
    f.unit(nilayam, QStringLiteral("Flat 2-B"), 21000);
    f.tenantWithoutTenancy(QStringLiteral("Deepak Joshi"), QStringLiteral("9845088888"));

    f.generate();
    f.payRent(main, 4, 700000);
    f.waiveFirstLateFee(main);
    f.otherCharge(main, QStringLiteral("Plumbing repair"), 1800, 20);
    f.otherCharge(main, QStringLiteral("Society maintenance for the festival season, shared by all flats"), 2500, 8);
    f.deposit(a101, main, 45000, true);
    f.meteredElectricity(a101, main, QStringLiteral("MTR-0001"), 3);
    f.fixedWater(a101);
    // More metered units for the meter-reading queue: one read this month, two never billed.
    f.meteredElectricity(units[3], tenancies[3], QStringLiteral("MTR-0104"), 1);
    f.meteredElectricity(units[5], tenancies[5], QStringLiteral("MTR-0301"), 0);
    f.meteredElectricity(units[6], tenancies[6], QStringLiteral("MTR-G001"), 0);
    for (int i = 0; i < occupants.size(); ++i) {
        const Occupant& o = occupants[i];
        const int count = o.paidCharges < 0 ? o.monthsAgo + 1 : o.paidCharges;
        f.payRent(tenancies[i], count, o.partial);
    }

    // Close-out: tenancies that ended owing, and credits.
    f.closedOwing(f.unit(mg, QStringLiteral("Shop 4"), 30000), TourNames::kOwingTenant, 4, 10);
    f.closedOwing(f.unit(nilayam, QStringLiteral("Flat 3-A"), 21000), QStringLiteral("Sneha Pillai"), 3, 30);
    f.closedOwing(f.unit(lake, QStringLiteral("A-105"), 15000), QStringLiteral("Imran Qureshi"), 2, 3);
    f.settledWithCredit(f.unit(lake, QStringLiteral("A-106"), 18000), TourNames::kCreditTenant, 2);
    const QString refunded =
        f.settledWithCredit(f.unit(nilayam, QStringLiteral("Flat 3-B"), 18000), QStringLiteral("Manoj Tiwari"), 1);
    if (!refunded.isEmpty())
        f.refund(refunded, 100);
}

void fillClosedOne(Filler& f, const QDate&)
{
    const QString property = f.property(TourNames::kMainProperty, PropertyType::residential, QString());
    f.closedOwing(f.unit(property, QStringLiteral("A-201"), 12000), TourNames::kOwingTenant, 3, 10);
    f.settledWithCredit(f.unit(property, QStringLiteral("A-202"), 18000), TourNames::kCreditTenant, 2);
}

} // namespace

QMap<TourWorkspace, TourAccount> seedTourWorkspaces(const QDate& today)
{
    SupabaseClient& client = SupabaseInitializer::client();
    const QString run = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    const QList<std::pair<TourWorkspace, QString>> workspaces = {
        {TourWorkspace::empty, QStringLiteral("empty")},
        {TourWorkspace::one, QStringLiteral("one")},
        {TourWorkspace::many, QStringLiteral("many")},
        {TourWorkspace::closedOne, QStringLiteral("closed")},
    };
    QMap<TourWorkspace, TourAccount> accounts;
    for (const auto& [kind, tag] : workspaces) {
        TourAccount account;
        account.email = QStringLiteral("tour-%1-%2@example.com").arg(tag, run);
        account.password = QString::fromLatin1(kPassword);
        done(client.auth().signUp(account.email, account.password, {}));
        if (!client.auth().currentUser())
            done(client.auth().signInWithPassword(account.email, account.password));
        SupabaseWorkspaceRepository workspaceRepository(client);
        account.workspaceId = done(workspaceRepository.createWorkspace(QStringLiteral("Sharma Estates"))).id;
        Filler filler(client, account.workspaceId, today);
        if (kind == TourWorkspace::one)
            fillOne(filler, today);
        else if (kind == TourWorkspace::many)
            fillMany(filler, today);
        else if (kind == TourWorkspace::closedOne)
            fillClosedOne(filler, today);
        done(client.auth().signOut());
        accounts.insert(kind, account);
    }
    return accounts;
}
