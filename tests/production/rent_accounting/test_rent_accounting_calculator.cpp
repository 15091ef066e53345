/*
 * Checks the rent figures that RentAccountingCalculator derives from plain lists of tenants,
 * charges, allocations, tenancies and payments. The helpers in the unnamed namespace build those
 * lists, and each test passes them to a static function together with a fixed current time, so no
 * test reads the clock. Records are joined purely by string ids: a tenant or tenancy leads to
 * charges through the tenancy id, and an allocation leads to a charge through the charge id.
 * Inputs are in paise, while dashboard summaries, attention items and recent payments are compared
 * in whole rupees. Slots ending in _data supply the rows for the slot of the same name, and the
 * test slots share no state.
 */
#include "production/rent_accounting/rent_accounting_calculator.h"

#include "support/ledger_fixtures.h"

#include <QTest>

namespace {

// Gives noon when no time is passed, so tests that are only about dates stay well clear of
// midnight. Tests about day boundaries pass the hour and minute themselves.
QDateTime at(int y, int m, int d, int hh = 12, int mm = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm));
}

// An empty argument leaves its field at the default instead of assigning an empty string. That is
// how the tests express a tenant with no active tenancy, property or unit.
Tenant tenant(const QString& id, const QString& tenancyId, const QString& propertyId = QString(),
              const QString& propertyName = QString(), const QString& unitLabel = QString())
{
    Tenant t;
    t.id = id;
    // The display name is derived from the id, so tests can recognise a tenant in results that
    // carry only the name.
    t.fullName = QStringLiteral("Name of ") + id;
    if (!tenancyId.isEmpty())
        t.activeTenancyId = tenancyId;
    if (!propertyId.isEmpty())
        t.propertyId = propertyId;
    if (!propertyName.isEmpty())
        t.propertyName = propertyName;
    if (!unitLabel.isEmpty())
        t.unitLabel = unitLabel;
    return t;
}

using fixtures::ledgerAllocation;
using fixtures::rentAllocation;

// The amount is in paise. The status is the stored one, which the calculator may judge differently
// once the due date has passed.
RentCharge charge(const QString& id, const QString& tenancyId, const QDate& due, qint64 amount, RentChargeStatus status)
{
    return fixtures::rentCharge(id, tenancyId, due, amount, status);
}

using S = RentChargeStatus;

// A tenant whose worst status is `status`, due on `due`, with a balance of `balance` paise.
struct OneChargeTenant {
    QString id;
    S status;
    QDate due;
    qint64 balance;
};

// Grows matching lists of tenants, charges and allocations, one tenant at a time. The ids "ty-"
// and "rc-" plus the spec id tie the three together, so spec ids must be unique within a
// portfolio.
struct Portfolio {
    QList<Tenant> tenants;
    QList<RentCharge> charges;
    QList<PaymentAllocation> allocations;

    void add(const OneChargeTenant& spec)
    {
        const QString tenancy = QStringLiteral("ty-") + spec.id;
        tenants << tenant(spec.id, tenancy);
        // A charge amount cannot express a negative balance by itself, so such a spec gets a fixed
        // charge of 100 paise and the allocation below pushes it under zero.
        charges << charge(QStringLiteral("rc-") + spec.id, tenancy, spec.due, spec.balance >= 0 ? spec.balance : 100,
                          spec.status);
        // Allocates more than the charge to reach the wanted balance. For -150 the allocation is
        // 100 + 150 = 250, and 100 - 250 = -150. A balance of zero or more needs no allocation,
        // because the whole charge is still open.
        if (spec.balance < 0)
            allocations << rentAllocation(QStringLiteral("rc-") + spec.id, 100 - spec.balance);
    }
};

Payment payment(const QString& id, const QString& tenancyId, qint64 amount, const QDateTime& paidAt,
                PaymentMethod method = PaymentMethod::upi)
{
    Payment p;
    p.id = id;
    p.tenancyId = tenancyId;
    p.amountMinorUnits = amount;
    p.paidAt = paidAt;
    p.method = method;
    return p;
}

// Leaves state, unit and end date at their defaults; tests about ended tenancies set those
// afterwards.
Tenancy tenancy(const QString& id, const QString& tenantId)
{
    Tenancy t;
    t.id = id;
    t.tenantId = tenantId;
    return t;
}

} // namespace

// QTest::addColumn and QFETCH carry values through Qt's meta-type system, which has to know the
// column types used by worstStatus_data. The macro belongs at global scope, so these lines stay
// outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<RentCharge>)
Q_DECLARE_METATYPE(std::optional<RentChargeStatus>)
Q_DECLARE_METATYPE(std::optional<QDate>)

class TestRentAccountingCalculator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The figures of one tenancy with every kind of charge, judged on 15 March 2026.
    void breakdownFigures()
    {
        // Allocations per charge of ty1: c1 gets 1000 + 2000 = 3000 and leaves 7000, c3 leaves
        // 8000 - 2000 = 6000, c2 gets no rent and leaves 5000, and the paid c4 and c5 are each
        // over-allocated by 500.
        const QString t1 = QStringLiteral("ty1");
        const QList<RentCharge> charges = {
            charge("c2", t1, QDate(2026, 3, 20), 5000, S::pending),      // pending, this month
            charge("c1", t1, QDate(2026, 3, 5), 10000, S::pending),      // overdue now, this month
            charge("c5", t1, QDate(2026, 3, 1), 2000, S::paid),          // paid, this month, over-allocated
            charge("c3", t1, QDate(2026, 2, 5), 8000, S::partial),       // partial past due stays partial
            charge("c4", t1, QDate(2026, 1, 5), 4000, S::paid),          // paid and over-allocated
            charge("x1", "ended", QDate(2026, 3, 5), 99900, S::pending), // not an active tenancy
            charge("c6", "ty2", QDate(2026, 4, 1), 1000, S::pending),    // over-allocated, not clamped
        };
        const QList<PaymentAllocation> allocations = {
            rentAllocation("c1", 1000),   rentAllocation("c1", 2000), rentAllocation("c3", 2000),
            rentAllocation("c4", 4500),   rentAllocation("c5", 2500), rentAllocation("c6", 1500),
            ledgerAllocation("c2", 5000), // a ledger id equal to a rent charge id is not rent
        };
        // Four tenants cover an active tenancy with charges, no active tenancy, a tenancy whose
        // only charge is over-allocated, and a tenancy without charges.
        const QList<Tenant> tenants = {tenant("a", t1), tenant("b", QString()), tenant("c", "ty2"),
                                       tenant("d", "ty-without-charges")};

        const auto breakdowns =
            RentAccountingCalculator::computeTenancyBreakdowns(allocations, at(2026, 3, 15), charges, tenants);
        // Tenant "b" has no active tenancy and gets no entry, while "d" keeps one although it has
        // no charges. The order is that of the tenant list. Checking the size first matters, since
        // a failed QCOMPARE ends the test before an index can run past the end.
        QCOMPARE(breakdowns.size(), 3);
        QCOMPARE(breakdowns[0].tenant.id, QStringLiteral("a"));
        QCOMPARE(breakdowns[1].tenant.id, QStringLiteral("c"));
        QCOMPARE(breakdowns[2].tenant.id, QStringLiteral("d"));

        const TenancyRentBreakdown& a = breakdowns[0];
        // c1 is stored as pending but was due on 5 March, before the 15th, so it is judged overdue
        // and outranks the partial c3.
        QCOMPARE(a.worstStatus, std::optional(S::overdue));
        QCOMPARE(a.worstStatusDueDate, std::optional(QDate(2026, 3, 5)));
        // The charges due in March are c2, c1 and c5: 5000 + 10000 + 2000.
        QCOMPARE(a.dueThisMonthMinorUnits, 17000);
        // c1 brings 3000, and c5 counts for 2000 although 2500 was allocated: collection is capped
        // at the charge amount. The rest, 17000 - 5000, is the 12000 below.
        QCOMPARE(a.collectedThisMonthMinorUnits, 5000);
        QCOMPARE(a.outstandingThisMonthMinorUnits, 12000);
        // 5000 + 7000 + 6000. The paid charges add nothing, so their over-allocation of 500 each
        // does not lower the balance.
        QCOMPARE(a.balanceMinorUnits, 18000);
        // Partial charges count with the pending ones: 5000 from c2 and 6000 from c3. Only c1
        // falls in the overdue figure.
        QCOMPARE(a.pendingOutstandingMinorUnits, 11000);
        QCOMPARE(a.overdueOutstandingMinorUnits, 7000);

        const TenancyRentBreakdown& c = breakdowns[1];
        QCOMPARE(c.worstStatus, std::optional(S::pending));
        // 1000 - 1500. Unlike a paid charge, an open one keeps its negative remainder, and the
        // pending figure carries it too.
        QCOMPARE(c.balanceMinorUnits, -500);
        QCOMPARE(c.pendingOutstandingMinorUnits, -500);
        // c6 is due in April, outside the month being judged.
        QCOMPARE(c.dueThisMonthMinorUnits, 0);

        const TenancyRentBreakdown& d = breakdowns[2];
        QVERIFY(!d.worstStatus);
        QVERIFY(!d.worstStatusDueDate);
        QCOMPARE(d.balanceMinorUnits, 0);
        QCOMPARE(d.dueThisMonthMinorUnits, 0);

        // The last three arguments are the total, occupied and vacant unit counts, which the
        // summary passes through as given. The money is summed over tenancies in paise and shown
        // in rupees.
        const DashboardSummary summary =
            RentAccountingCalculator::computeWorkspaceSummary(allocations, at(2026, 3, 15), charges, tenants, 10, 7, 3);
        QCOMPARE(summary.totalUnits, 10);
        QCOMPARE(summary.occupiedUnits, 7);
        QCOMPARE(summary.vacantUnits, 3);
        QCOMPARE(summary.dueThisMonth, 170);
        QCOMPARE(summary.collectedThisMonth, 50);
        QCOMPARE(summary.pendingOutstanding, 105); // 11000 - 500 paise
        QCOMPARE(summary.overdueOutstanding, 70);
        // A tenancy is counted once, by its worst status: "a" as overdue, although it also has
        // pending money, and "c" as pending.
        QCOMPARE(summary.overdueTenancyCount, 1);
        QCOMPARE(summary.pendingTenancyCount, 1); // "d" has no status and counts in neither
    }

    // Due dates are chosen around 15 March 2026, the day on which worstStatus judges them.
    void worstStatus_data()
    {
        QTest::addColumn<QList<RentCharge>>("charges");
        QTest::addColumn<std::optional<RentChargeStatus>>("status");
        QTest::addColumn<std::optional<QDate>>("due");
        const QString t = QStringLiteral("ty");
        // The first charge of the highest rank wins. It is the latest one only because the list
        // runs from newest to oldest.
        QTest::newRow("latest of the highest rank")
            << QList<RentCharge>{charge("m", t, QDate(2026, 3, 10), 100, S::overdue),
                                 charge("f", t, QDate(2026, 2, 10), 100, S::overdue)}
            << std::optional(S::overdue) << std::optional(QDate(2026, 3, 10));
        // Partial outranks pending, and the paid charge after it does not take over.
        QTest::newRow("a higher rank later in the list replaces")
            << QList<RentCharge>{charge("p", t, QDate(2026, 3, 20), 100, S::pending),
                                 charge("q", t, QDate(2026, 2, 10), 100, S::partial),
                                 charge("r", t, QDate(2026, 1, 10), 100, S::paid)}
            << std::optional(S::partial) << std::optional(QDate(2026, 2, 10));
        // The later date comes second here and still loses, which shows that list order decides
        // and not the due date.
        QTest::newRow("equal rank does not replace")
            << QList<RentCharge>{charge("p", t, QDate(2026, 3, 20), 100, S::pending),
                                 charge("q", t, QDate(2026, 3, 25), 100, S::pending)}
            << std::optional(S::pending) << std::optional(QDate(2026, 3, 20));
        // Together with the next row this fixes the boundary: a pending charge turns overdue on
        // the day after its due date, not on the due date itself.
        QTest::newRow("pending due yesterday is overdue")
            << QList<RentCharge>{charge("p", t, QDate(2026, 3, 14), 100, S::pending)} << std::optional(S::overdue)
            << std::optional(QDate(2026, 3, 14));
        QTest::newRow("pending due today stays pending")
            << QList<RentCharge>{charge("p", t, QDate(2026, 3, 15), 100, S::pending)} << std::optional(S::pending)
            << std::optional(QDate(2026, 3, 15));
        QTest::newRow("all paid") << QList<RentCharge>{charge("p", t, QDate(2026, 3, 1), 100, S::paid)}
                                  << std::optional(S::paid) << std::optional(QDate(2026, 3, 1));
        // Each streamed value must have exactly the type of its column, hence the typed empty
        // optionals for "no status" and "no date".
        QTest::newRow("no charges") << QList<RentCharge>{} << std::optional<S>() << std::optional<QDate>();
    }
    void worstStatus()
    {
        QFETCH(QList<RentCharge>, charges);
        QFETCH(std::optional<RentChargeStatus>, status);
        QFETCH(std::optional<QDate>, due);
        const auto breakdowns =
            RentAccountingCalculator::computeTenancyBreakdowns({}, at(2026, 3, 15), charges, {tenant("a", "ty")});
        QCOMPARE(breakdowns.size(), 1);
        QCOMPARE(breakdowns[0].worstStatus, status);
        QCOMPARE(breakdowns[0].worstStatusDueDate, due);
    }

    // Charges of several tenancies interleaved in the list, as the back end returns them by due
    // date: each tenancy's worst status is still the first of its highest rank in list order, and
    // two tenants naming the same active tenancy both get its whole figures.
    void interleavedTenancies()
    {
        const QList<RentCharge> charges = {
            charge("a3", "ty-a", QDate(2026, 3, 20), 100, S::pending),
            charge("b3", "ty-b", QDate(2026, 3, 20), 200, S::partial),
            charge("a2", "ty-a", QDate(2026, 2, 20), 300, S::partial),
            charge("b2", "ty-b", QDate(2026, 2, 20), 400, S::pending), // overdue: replaces partial
            charge("a1", "ty-a", QDate(2026, 1, 20), 500, S::partial), // equal rank: does not replace
            charge("b1", "ty-b", QDate(2026, 1, 20), 600, S::pending), // overdue again: does not replace
        };
        const QList<PaymentAllocation> allocations = {rentAllocation("a2", 100), rentAllocation("b3", 50)};
        const QList<Tenant> tenants = {tenant("b", "ty-b"), tenant("a", "ty-a"), tenant("b-again", "ty-b")};

        // The result follows the tenant list, not the order in which tenancies first appear among
        // the charges.
        const auto breakdowns =
            RentAccountingCalculator::computeTenancyBreakdowns(allocations, at(2026, 3, 15), charges, tenants);
        QCOMPARE(breakdowns.size(), 3);
        QCOMPARE(breakdowns[0].tenant.id, QStringLiteral("b"));
        QCOMPARE(breakdowns[1].tenant.id, QStringLiteral("a"));
        QCOMPARE(breakdowns[2].tenant.id, QStringLiteral("b-again"));

        const TenancyRentBreakdown& a = breakdowns[1];
        QCOMPARE(a.worstStatus, std::optional(S::partial));
        QCOMPARE(a.worstStatusDueDate, std::optional(QDate(2026, 2, 20)));
        // 100 for a3, 300 - 100 for a2 and 500 for a1.
        QCOMPARE(a.balanceMinorUnits, 800);
        QCOMPARE(a.dueThisMonthMinorUnits, 100);

        // Positions 0 and 2 are the two tenants naming ty-b. Their figures must be equal and
        // whole, neither split between them nor used up by the first.
        for (const qsizetype i : {0, 2}) {
            const TenancyRentBreakdown& b = breakdowns[i];
            QCOMPARE(b.worstStatus, std::optional(S::overdue));
            QCOMPARE(b.worstStatusDueDate, std::optional(QDate(2026, 2, 20)));
            // 200 - 50 for b3, 400 for b2 and 600 for b1. The last two are overdue and make up the
            // 1000, and the partial b3 leaves the 150 counted as pending.
            QCOMPARE(b.balanceMinorUnits, 1150);
            QCOMPARE(b.overdueOutstandingMinorUnits, 1000);
            QCOMPARE(b.pendingOutstandingMinorUnits, 150);
            QCOMPARE(b.collectedThisMonthMinorUnits, 50);
        }
    }

    void attentionLabelsAndAmounts()
    {
        // Five tenants, one case each. The over-allocated overdue one is added after the partial
        // one so that the reordering shows in the result.
        Portfolio portfolio;
        portfolio.add({"overdue-since-10th", S::overdue, QDate(2026, 3, 10), 12399});
        portfolio.add({"stored-overdue-due-today", S::overdue, QDate(2026, 3, 15), 5000});
        portfolio.add({"partial-past-due", S::partial, QDate(2026, 1, 5), 100});
        portfolio.add({"over-allocated", S::overdue, QDate(2026, 3, 1), -150});
        portfolio.add({"only-pending", S::pending, QDate(2026, 3, 20), 100});
        portfolio.tenants[0].propertyName = QStringLiteral("Green Court");
        portfolio.tenants[0].unitLabel = QStringLiteral("A-1");

        // Just after midnight: days are counted between calendar days.
        const auto items = RentAccountingCalculator::computeNeedsAttention(
            portfolio.allocations, at(2026, 3, 15, 0, 30), portfolio.charges, portfolio.tenants);
        // The tenant with only a pending charge does not need attention and is left out.
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[0].tenantName, QStringLiteral("Name of overdue-since-10th"));
        QCOMPARE(items[0].subtitle, QStringLiteral("Green Court • A-1"));
        // From 10 March to 15 March is 5 calendar days, although at 00:30 fewer than five full
        // days have passed since noon on the 10th.
        QCOMPARE(items[0].label, QStringLiteral("5 days overdue"));
        // 12399 paise is cut to 123 rupees, not rounded to 124.
        QCOMPARE(items[0].amountRupees, 123);
        QCOMPARE(items[0].urgency, AttentionUrgency::overdue);
        // A stored overdue status is kept even on the due date itself, which gives a count of zero
        // days.
        QCOMPARE(items[1].label, QStringLiteral("0 days overdue"));
        // Without a property name and unit label the subtitle is empty, with no stray separator.
        QCOMPARE(items[1].subtitle, QString());
        // The over-allocated tenant, due on 1 March, moves ahead of the partial one because
        // overdue items come first. Its -150 paise become -1 rupee.
        QCOMPARE(items[2].label, QStringLiteral("14 days overdue"));
        QCOMPARE(items[2].amountRupees, -1);
        QCOMPARE(items[3].tenantName, QStringLiteral("Name of partial-past-due"));
        QCOMPARE(items[3].label, QStringLiteral("Partial"));
        QCOMPARE(items[3].urgency, AttentionUrgency::partial);
    }

    // The list holds at most five items, filled with overdue tenants first and then with partial
    // ones while room is left.
    void attentionLimitAndOrder_data()
    {
        QTest::addColumn<QString>("statuses"); // one letter per tenant, in list order: o overdue, p partial
        QTest::addColumn<QString>("expected"); // the letters of the items
        QTest::newRow("six overdue give five") << "oooooo"
                                               << "ooooo";
        // Four overdue tenants leave a single place, so two of the three partial ones drop out.
        QTest::newRow("partial listed first still come after overdue") << "pppoooo"
                                                                       << "oooop";
        // The two adjacent literals join into "ooppp": two overdue items followed by three partial
        // ones.
        QTest::newRow("interleaved") << "popop"
                                     << "oopp"
                                        "p";
        QTest::newRow("none") << ""
                              << "";
    }
    void attentionLimitAndOrder()
    {
        QFETCH(QString, statuses);
        QFETCH(QString, expected);
        Portfolio portfolio;
        for (int i = 0; i < statuses.size(); ++i) {
            const bool overdue = statuses.at(i) == QLatin1Char('o');
            // Ids are the letter plus the list position, such as "o3", so the name in an item
            // reveals where its tenant stood in the list.
            portfolio.add({QStringLiteral("%1%2").arg(statuses.at(i)).arg(i), overdue ? S::overdue : S::partial,
                           QDate(2026, 3, 1), 100});
        }
        const auto items = RentAccountingCalculator::computeNeedsAttention(portfolio.allocations, at(2026, 3, 15),
                                                                           portfolio.charges, portfolio.tenants);
        QString letters;
        for (const AttentionItem& item : items)
            letters += item.urgency == AttentionUrgency::overdue ? QLatin1Char('o') : QLatin1Char('p');
        QCOMPARE(letters, expected);
        // Within a group the tenants keep their list order.
        QString previousOverdue;
        for (const AttentionItem& item : items) {
            if (item.urgency != AttentionUrgency::overdue)
                continue;
            // Names are compared as text, which matches list order only while positions have one
            // digit: "o10" would sort before "o9". A row with more than ten tenants would need
            // padded numbers.
            QVERIFY(item.tenantName > previousOverdue);
            previousOverdue = item.tenantName;
        }
    }

    void summaryTruncatesTowardZero()
    {
        Portfolio portfolio;
        portfolio.add({"a", S::pending, QDate(2026, 3, 20), -150});
        portfolio.add({"b", S::overdue, QDate(2026, 2, 1), 12399});
        const DashboardSummary summary = RentAccountingCalculator::computeWorkspaceSummary(
            portfolio.allocations, at(2026, 3, 15), portfolio.charges, portfolio.tenants, 0, 0, 0);
        // -150 paise gives -1; rounding down would give -2. On the positive side 12399 gives 123.
        QCOMPARE(summary.pendingOutstanding, -1);
        QCOMPARE(summary.overdueOutstanding, 123);
        QCOMPARE(summary.dueThisMonth, 1); // the 100 paise of "a" due this month
    }

    void propertySummaries()
    {
        // "a" and "b" share p1, "c" lives in a property that is not requested, and "d" has a
        // property but no active tenancy.
        const QList<Tenant> tenants = {tenant("a", "ty-a", "p1"), tenant("b", "ty-b", "p1"), tenant("c", "ty-c", "p9"),
                                       tenant("d", QString(), "p2")};
        const QList<RentCharge> charges = {
            charge("a1", "ty-a", QDate(2026, 3, 1), 10000, S::partial),
            charge("a0", "ty-a", QDate(2026, 2, 1), 10000, S::overdue), // not this month
            charge("b1", "ty-b", QDate(2026, 3, 5), 20000, S::paid),
            charge("c1", "ty-c", QDate(2026, 3, 5), 70000, S::pending),    // property not asked for
            charge("d1", "ty-old-d", QDate(2026, 3, 5), 5000, S::pending), // no active tenancy
        };
        const QList<PaymentAllocation> allocations = {rentAllocation("a1", 4000), rentAllocation("b1", 20000)};
        // The tenancy list and the unit map are empty here, so active tenants must be placed by
        // the property on the tenant itself.
        const PropertyRentSummaries summaries = RentAccountingCalculator::computePropertySummaries(
            allocations, at(2026, 3, 15), charges, {"p3", "p1", "p2"}, tenants, {}, {});
        // The ids come back in the order requested, including properties with nothing to report.
        QCOMPARE(summaries.ids(), (QList<QString>{"p3", "p1", "p2"}));
        const PropertyRentSummary p1 = summaries.value("p1");
        // 10000 from a1 and 20000 from b1. Collected is 4000 + 20000, which leaves 6000. The
        // February charge a0 stays out of all three.
        QCOMPARE(p1.expectedMinorUnits, 30000);
        QCOMPARE(p1.collectedMinorUnits, 24000);
        QCOMPARE(p1.outstandingMinorUnits, 6000);
        for (const char* empty : {"p2", "p3"}) {
            const PropertyRentSummary s = summaries.value(empty);
            QCOMPARE(s.expectedMinorUnits, 0);
            QCOMPARE(s.collectedMinorUnits, 0);
            QCOMPARE(s.outstandingMinorUnits, 0);
        }
        QVERIFY(!summaries.contains("p9"));
    }

    // A tenancy that ended this month stays on its property's card, placed by its unit; one that
    // ended before the month, or whose unit is not known, adds nothing.
    void propertySummariesKeepTenanciesEndedInTheMonth()
    {
        const QList<Tenant> tenants = {tenant("a", "ty-a", "p1"), tenant("b", QString()), tenant("c", QString()),
                                       tenant("d", QString())};
        // Builds an ended tenancy. The tenants of these tenancies have neither an active tenancy
        // nor a property, so the unit is the remaining way to reach one.
        auto ended = [](const QString& id, const QString& tenantId, const QString& unitId, const QDate& end) {
            Tenancy t = tenancy(id, tenantId);
            t.unitId = unitId;
            t.state = TenancyState::ended;
            t.endDate = end;
            return t;
        };
        // Against 15 March, ty-b ended within the month, ty-c ended a day before the month began,
        // and ty-d ended within it but its unit is absent from the map below.
        const QList<Tenancy> tenancies = {tenancy("ty-a", "a"), ended("ty-b", "b", "u-b", QDate(2026, 3, 10)),
                                          ended("ty-c", "c", "u-c", QDate(2026, 2, 28)),
                                          ended("ty-d", "d", "u-gone", QDate(2026, 3, 2))};
        const QList<RentCharge> charges = {
            charge("a1", "ty-a", QDate(2026, 3, 1), 10000, S::paid),
            charge("b1", "ty-b", QDate(2026, 3, 1), 30000, S::partial),
            charge("c1", "ty-c", QDate(2026, 3, 1), 50000, S::pending),
            charge("d1", "ty-d", QDate(2026, 3, 1), 70000, S::pending),
        };
        const QList<PaymentAllocation> allocations = {rentAllocation("a1", 10000), rentAllocation("b1", 12000)};
        const QHash<QString, QString> propertyOfUnit = {{"u-b", "p2"}, {"u-c", "p2"}};
        const PropertyRentSummaries summaries = RentAccountingCalculator::computePropertySummaries(
            allocations, at(2026, 3, 15), charges, {"p1", "p2"}, tenants, tenancies, propertyOfUnit);
        QCOMPARE(summaries.value("p1").expectedMinorUnits, 10000);
        QCOMPARE(summaries.value("p1").collectedMinorUnits, 10000);
        const PropertyRentSummary p2 = summaries.value("p2");
        // Only b1 counts for p2, leaving 30000 - 12000 = 18000. Including ty-c, whose unit also
        // maps to p2, would raise the expected amount to 80000.
        QCOMPARE(p2.expectedMinorUnits, 30000);
        QCOMPARE(p2.collectedMinorUnits, 12000);
        QCOMPARE(p2.outstandingMinorUnits, 18000);
    }

    // A tenancy that ended this month, its cycle of 15,500 rupees cut to 7,000 by the end: whatever
    // the end took off the charge (cancelled by a proration credit, or paid and given back as a
    // credit) is neither due nor collected in the month.
    void monthFiguresLeaveOutWhatTheEndTookOff_data()
    {
        // In each row due is 1550000 - takenOff, and collected is paid + cancelledByCredit -
        // takenOff. For the fourth row that is 1000000 + 550000 - 850000 = 700000. The qint64
        // casts are needed because a plain int would not match the column type.
        QTest::addColumn<qint64>("paid");
        QTest::addColumn<qint64>("cancelledByCredit");
        QTest::addColumn<qint64>("takenOff");
        QTest::addColumn<qint64>("due");
        QTest::addColumn<qint64>("collected");
        QTest::newRow("nothing paid, the rest cancelled")
            << qint64(0) << qint64(850000) << qint64(850000) << qint64(700000) << qint64(0);
        QTest::newRow("part paid, the rest cancelled")
            << qint64(300000) << qint64(850000) << qint64(850000) << qint64(700000) << qint64(300000);
        QTest::newRow("paid in full, the rest credited")
            << qint64(1550000) << qint64(0) << qint64(850000) << qint64(700000) << qint64(700000);
        QTest::newRow("paid beyond the end, part cancelled and part credited")
            << qint64(1000000) << qint64(550000) << qint64(850000) << qint64(700000) << qint64(700000);
        QTest::newRow("nothing taken off")
            << qint64(400000) << qint64(0) << qint64(0) << qint64(1550000) << qint64(400000);
    }
    void monthFiguresLeaveOutWhatTheEndTookOff()
    {
        QFETCH(qint64, paid);
        QFETCH(qint64, cancelledByCredit);
        QFETCH(qint64, takenOff);
        QFETCH(qint64, due);
        QFETCH(qint64, collected);
        Tenancy ended = tenancy("ty-a", "a");
        ended.state = TenancyState::ended;
        ended.endDate = QDate(2026, 3, 18);
        RentCharge cycle = charge("a1", "ty-a", QDate(2026, 3, 1), 1550000, S::partial);
        // The charge keeps its full amount of 1550000; the part taken off at the end travels
        // separately in this field.
        cycle.cancelledAtEndMinorUnits = takenOff;
        QList<PaymentAllocation> allocations;
        // Payment and credit are both entered as rent allocations on the same charge, and a zero
        // amount adds none.
        if (paid > 0)
            allocations << rentAllocation("a1", paid);
        if (cancelledByCredit > 0)
            allocations << rentAllocation("a1", cancelledByCredit);
        // The tenant has no active tenancy, yet one entry is expected because the tenancy ended on
        // 18 March, within the month being judged.
        const auto month = RentAccountingCalculator::computeMonthBreakdowns(allocations, at(2026, 3, 20), {cycle},
                                                                            {tenant("a", QString())}, {ended});
        QCOMPARE(month.size(), 1);
        QCOMPARE(month[0].dueThisMonthMinorUnits, due);
        QCOMPARE(month[0].collectedThisMonthMinorUnits, collected);
        QCOMPARE(month[0].outstandingThisMonthMinorUnits, due - collected);
    }

    void recentPayments()
    {
        const QDateTime now = at(2026, 3, 15, 9, 0);
        // Sets up two ways to lose the name: ty-archived exists but its tenant is not in the
        // tenant list, and ty-gone is not in the tenancy list at all.
        const QList<Tenancy> tenancies = {tenancy("ty-a", "a"), tenancy("ty-archived", "archived")};
        const QList<Tenant> tenants = {tenant("a", "ty-a")};
        const QList<Payment> payments = {
            payment("old", "ty-a", 100000, at(2026, 3, 5, 10)),
            payment("yesterday-late", "ty-a", 12399, at(2026, 3, 14, 23, 30), PaymentMethod::bank),
            payment("oldest", "ty-a", 100, at(2025, 1, 1)),
            payment("tomorrow", "ty-a", 500, at(2026, 3, 16, 8)),
            payment("archived", "ty-archived", 700, at(2026, 3, 15, 8)),
            payment("no-tenancy", "ty-gone", 900, at(2026, 3, 13, 8)),
            payment("today-early", "ty-a", 99, at(2026, 3, 15, 0, 5)),
        };
        const auto recent = RentAccountingCalculator::computeRecentPayments(payments, tenancies, tenants, now);
        // Payments are sorted by time, newest first, and cut to five, so "old" and "oldest" drop
        // out. The unsorted input makes sure that the order comes from the calculator.
        QCOMPARE(recent.size(), 5);
        const QStringList labels = {recent[0].whenLabel, recent[1].whenLabel, recent[2].whenLabel, recent[3].whenLabel,
                                    recent[4].whenLabel};
        // A payment dated tomorrow sorts first and shows its date. The two from today are the
        // archived one at 08:00 and the early one at 00:05.
        QCOMPARE(labels, (QStringList{"16 Mar 2026", "Today", "Today", "Yesterday", "13 Mar 2026"}));
        QCOMPARE(recent[0].tenantName, QStringLiteral("Name of a"));
        QCOMPARE(recent[1].tenantName, QStringLiteral("Unknown tenant")); // archived tenant
        // 99 paise is less than a rupee and shows as 0.
        QCOMPARE(recent[2].amountRupees, 0);
        QCOMPARE(recent[3].amountRupees, 123);
        QCOMPARE(recent[3].method, PaymentMethod::bank);
        QCOMPARE(recent[4].tenantName, QStringLiteral("Unknown tenant")); // no such tenancy
    }

    void whenLabel_data()
    {
        QTest::addColumn<QDateTime>("paidAt");
        QTest::addColumn<QString>("expected");
        // The reference time is 08:00 on 1 March, so this payment lies in the future; the calendar
        // day alone decides the label.
        QTest::newRow("today") << at(2026, 3, 1, 23, 59) << "Today";
        // Only eight and a half hours before the reference time, but on the previous calendar day.
        QTest::newRow("yesterday across a month end") << at(2026, 2, 28, 23, 30) << "Yesterday";
        QTest::newRow("two days") << at(2026, 2, 27) << "27 Feb 2026";
        // One day ahead gets a plain date, as there is no special word for future days. Days below
        // ten have no leading zero.
        QTest::newRow("tomorrow") << at(2026, 3, 2, 0, 1) << "2 Mar 2026";
        QTest::newRow("a year back") << at(2025, 12, 5) << "5 Dec 2025";
        // The paid-at calendar date counts as stored, whatever its zone.
        QTest::newRow("stored with an offset")
            << QDateTime(QDate(2026, 2, 28), QTime(23, 0), Qt::OffsetFromUTC, -12 * 3600) << "Yesterday";
    }
    void whenLabel()
    {
        QFETCH(QDateTime, paidAt);
        QFETCH(QString, expected);
        QCOMPARE(RentAccountingCalculator::paymentWhenLabel(paidAt, at(2026, 3, 1, 8)), expected);
    }
};

// Supplies a main function with a QCoreApplication, so no display is needed. The moc output is
// included after it because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(TestRentAccountingCalculator)
#include "test_rent_accounting_calculator.moc"
