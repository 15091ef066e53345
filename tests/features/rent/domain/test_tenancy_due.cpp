#include "features/rent/domain/due_share_message.h"
#include "features/rent/domain/tenancy_due_statement.h"

#include "support/ledger_fixtures.h"

#include <QTest>

namespace {

const QDateTime kAsOf(QDate(2026, 3, 15), QTime(18, 45));

RentCharge rent(const QString& id, const QDate& due, qint64 amount, RentChargeStatus status)
{
    return fixtures::rentCharge(id, QStringLiteral("tenancy"), due, amount, status);
}

PaymentAllocation allocation(std::optional<QString> rentChargeId, std::optional<QString> chargeId, qint64 amount)
{
    return fixtures::allocation(QStringLiteral("payment"), rentChargeId, chargeId, amount);
}

LateFeeCharge fee(const QString& chargeId, qint64 amount, bool adjusted = false)
{
    LateFeeCharge f;
    f.chargeId = chargeId;
    f.amountMinorUnits = amount;
    if (adjusted)
        f.adjustment = LateFeeAdjustment{};
    return f;
}

UtilityCharge bill(std::optional<QString> chargeId, qint64 total)
{
    UtilityCharge b;
    b.chargeId = chargeId;
    b.totalAmountMinorUnits = total;
    return b;
}

OtherCharge other(const QString& chargeId, qint64 amount)
{
    OtherCharge c;
    c.chargeId = chargeId;
    c.amountMinorUnits = amount;
    return c;
}

TenancyDueStatement statement(const QString& property, const QString& unit, qint64 rent, qint64 utilities,
                              qint64 lateFees, qint64 others, qint64 overdue)
{
    TenancyDueStatement s;
    s.tenantName = QStringLiteral("Asha Rao");
    if (!property.isNull())
        s.propertyName = property;
    if (!unit.isNull())
        s.unitLabel = unit;
    s.asOf = QDateTime(QDate(2026, 3, 5), QTime(9, 30));
    s.rentDueMinorUnits = rent;
    s.utilitiesDueMinorUnits = utilities;
    s.lateFeesDueMinorUnits = lateFees;
    s.otherChargesDueMinorUnits = others;
    s.overdueRentMinorUnits = overdue;
    return s;
}

} // namespace

Q_DECLARE_METATYPE(TenancyDueStatement)

class TestTenancyDue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sumsWhatIsOpen()
    {
        using S = RentChargeStatus;
        const QList<RentCharge> rents = {
            rent("over", QDate(2026, 1, 5), 10000, S::pending),    // over-allocated by 500: counts 0
            rent("one", QDate(2026, 2, 5), 10000, S::pending),     // 1 paisa open, pending past due: overdue
            rent("partial", QDate(2026, 2, 5), 10000, S::partial), // 4000 open, stays partial
            rent("today", QDate(2026, 3, 15), 7000, S::pending),   // due today: not overdue
            rent("stored", QDate(2026, 3, 20), 3000, S::overdue),  // stored overdue stands
        };
        const QList<PaymentAllocation> allocations = {
            allocation("over", std::nullopt, 10500),   allocation("one", std::nullopt, 9999),
            allocation("partial", std::nullopt, 6000), allocation(std::nullopt, "L-u1", 1000),
            allocation(std::nullopt, "L-f2", 300),     allocation(std::nullopt, "L-o1", 2000),
            allocation("L-o2", std::nullopt, 900), // keyed as rent: pays no other charge
        };
        const QList<UtilityCharge> bills = {bill("L-u1", 2500), bill(std::nullopt, 9000), bill("L-u2", 1000)};
        const QList<LateFeeCharge> fees = {fee("L-f1", 500, true), fee("L-f2", 500)};
        const QList<OtherCharge> others = {other("L-o1", 2000), other("L-o2", 900)};
        Tenant tenant;
        tenant.fullName = QStringLiteral("Asha Rao");
        tenant.propertyName = QStringLiteral("Green Court");
        tenant.unitLabel = QStringLiteral("A-1");

        const TenancyDueStatement due = computeTenancyDue(allocations, kAsOf, fees, others, rents, bills, tenant);
        QCOMPARE(due.rentDueMinorUnits, 1 + 4000 + 7000 + 3000);
        QCOMPARE(due.overdueRentMinorUnits, 1 + 3000);
        QCOMPARE(due.utilitiesDueMinorUnits, 1500 + 1000);
        QCOMPARE(due.lateFeesDueMinorUnits, 200);
        QCOMPARE(due.otherChargesDueMinorUnits, 900);
        QCOMPARE(due.tenantName, QStringLiteral("Asha Rao"));
        QCOMPARE(due.propertyName, std::optional<QString>("Green Court"));
        QCOMPARE(due.unitLabel, std::optional<QString>("A-1"));
        QCOMPARE(due.asOf, kAsOf);
        QVERIFY(due.hasAnyDue());
        QVERIFY(due.hasOverdueRent());
    }

    void waivedFeeAloneIsNothingDue()
    {
        const TenancyDueStatement due =
            computeTenancyDue({}, kAsOf, {fee("L-f1", 500, true)}, {}, {}, {bill(std::nullopt, 700)}, Tenant{});
        QCOMPARE(due.totalDueMinorUnits(), 0);
        QVERIFY(!due.hasAnyDue());
        QVERIFY(!due.hasOverdueRent());
    }

    void message_data()
    {
        QTest::addColumn<TenancyDueStatement>("statement");
        QTest::addColumn<QString>("expected");
        QTest::newRow("rent only") << statement("Green Court", "A-1", 1'250'000, 0, 0, 0, 0)
                                   << QStringLiteral("Payment Due — Ulmora\n"
                                                     "\n"
                                                     "Tenant: Asha Rao\n"
                                                     "Unit: Green Court • A-1\n"
                                                     "As of: 05/03/2026\n"
                                                     "\n"
                                                     "Rent: ₹12,500.00\n"
                                                     "\n"
                                                     "Total Due: ₹12,500.00\n"
                                                     "\n"
                                                     "Please arrange payment at your earliest convenience.\n"
                                                     "\n"
                                                     "Thank you.");
        QTest::newRow("every kind with overdue rent, no unit")
            << statement(QString(), QString(), 1'234'567, 5, 50'000, 12'345'678, 1'000'001)
            << QStringLiteral("Payment Due — Ulmora\n"
                              "\n"
                              "Tenant: Asha Rao\n"
                              "As of: 05/03/2026\n"
                              "\n"
                              "Rent: ₹12,345.67\n"
                              "Utilities: ₹0.05\n"
                              "Late fees: ₹500.00\n"
                              "Other charges: ₹1,23,456.78\n"
                              "\n"
                              "Total Due: ₹1,36,302.50\n"
                              "Overdue Rent: ₹10,000.01\n"
                              "\n"
                              "Please arrange payment at your earliest convenience.\n"
                              "\n"
                              "Thank you.");
        QTest::newRow("only a unit label, empty property")
            << statement("", "Shop 4", 0, 99, 0, 0, 0)
            << QStringLiteral("Payment Due — Ulmora\n"
                              "\n"
                              "Tenant: Asha Rao\n"
                              "Unit: Shop 4\n"
                              "As of: 05/03/2026\n"
                              "\n"
                              "Utilities: ₹0.99\n"
                              "\n"
                              "Total Due: ₹0.99\n"
                              "\n"
                              "Please arrange payment at your earliest convenience.\n"
                              "\n"
                              "Thank you.");
        QTest::newRow("only a property") << statement("Green Court", QString(), 0, 0, 0, 100, 0)
                                         << QStringLiteral("Payment Due — Ulmora\n"
                                                           "\n"
                                                           "Tenant: Asha Rao\n"
                                                           "Unit: Green Court\n"
                                                           "As of: 05/03/2026\n"
                                                           "\n"
                                                           "Other charges: ₹1.00\n"
                                                           "\n"
                                                           "Total Due: ₹1.00\n"
                                                           "\n"
                                                           "Please arrange payment at your earliest convenience.\n"
                                                           "\n"
                                                           "Thank you.");
        QTest::newRow("nothing due") << statement("", "", 0, 0, 0, 0, 0)
                                     << QStringLiteral("Payment Due — Ulmora\n"
                                                       "\n"
                                                       "Tenant: Asha Rao\n"
                                                       "As of: 05/03/2026\n"
                                                       "\n"
                                                       "\n"
                                                       "Total Due: ₹0.00\n"
                                                       "\n"
                                                       "Please arrange payment at your earliest convenience.\n"
                                                       "\n"
                                                       "Thank you.");
    }
    void message()
    {
        QFETCH(TenancyDueStatement, statement);
        QFETCH(QString, expected);
        QCOMPARE(buildDueShareMessage(statement), expected);
    }
};

QTEST_GUILESS_MAIN(TestTenancyDue)
#include "test_tenancy_due.moc"
