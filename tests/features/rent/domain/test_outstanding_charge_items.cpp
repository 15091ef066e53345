#include "features/rent/domain/outstanding_charge_item.h"
#include "features/rent/domain/payment_allocation_lines.h"

#include "support/ledger_fixtures.h"

#include <QTest>

#include <algorithm>

namespace {

QDateTime at(int y, int m, int d, int hh = 0, int mm = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm));
}

OutstandingChargeItem item(const QString& id, const QDateTime& date, const QDateTime& createdAt)
{
    OutstandingChargeItem i;
    i.chargeRefId = id;
    i.date = date;
    i.createdAt = createdAt;
    i.outstandingMinorUnits = 1;
    return i;
}

RentCharge rent(const QString& id, const QDate& due, qint64 amount)
{
    RentCharge c = fixtures::rentCharge(id, QStringLiteral("tenancy"), due, amount);
    c.createdAt = at(2026, 1, 1, 9);
    return c;
}

UtilityCharge utility(const QString& id, std::optional<QString> chargeId, UtilityType type, qint64 total)
{
    UtilityCharge c;
    c.id = id;
    c.chargeId = chargeId;
    c.utilityType = type;
    c.periodStart = QDate(2026, 1, 1);
    c.periodEnd = QDate(2026, 1, 31);
    c.totalAmountMinorUnits = total;
    c.createdAt = at(2026, 2, 1, 9);
    return c;
}

LateFeeCharge lateFee(const QString& id, const QString& chargeId, qint64 amount, bool adjusted)
{
    LateFeeCharge f;
    f.id = id;
    f.chargeId = chargeId;
    f.amountMinorUnits = amount;
    f.createdAt = at(2026, 1, 8, 10);
    if (adjusted)
        f.adjustment = LateFeeAdjustment{};
    return f;
}

OtherCharge other(const QString& id, const QString& chargeId, const QString& description, qint64 amount)
{
    OtherCharge c;
    c.id = id;
    c.chargeId = chargeId;
    c.description = description;
    c.amountMinorUnits = amount;
    c.chargeDate = QDate(2025, 12, 20);
    c.createdAt = at(2025, 12, 20, 11);
    return c;
}

PaymentAllocation allocation(std::optional<QString> rentChargeId, std::optional<QString> chargeId, qint64 amount)
{
    return fixtures::allocation(QStringLiteral("payment"), rentChargeId, chargeId, amount);
}

QStringList describe(const QList<OutstandingChargeItem>& items)
{
    QStringList out;
    for (const OutstandingChargeItem& i : items)
        out << QStringLiteral("%1:%2:%3:%4").arg(int(i.kind)).arg(i.chargeRefId, i.label).arg(i.outstandingMinorUnits);
    return out;
}

} // namespace

Q_DECLARE_METATYPE(OutstandingChargeItem)

class TestOutstandingChargeItems : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ordering_data()
    {
        QTest::addColumn<OutstandingChargeItem>("earlier");
        QTest::addColumn<OutstandingChargeItem>("later");
        const QDateTime created = at(2026, 3, 1, 8);
        QTest::newRow("late fee at 10:00 on the 5th after rent due the 5th")
            << item("rent", at(2026, 3, 5), created) << item("fee", at(2026, 3, 5, 10), at(2026, 3, 5, 10));
        QTest::newRow("late fee at 10:00 on the 5th before rent due the 6th")
            << item("fee", at(2026, 3, 5, 10), at(2026, 3, 5, 10)) << item("rent", at(2026, 3, 6), created);
        QTest::newRow("same date: creation time")
            << item("z", at(2026, 3, 5), at(2026, 3, 1, 8)) << item("a", at(2026, 3, 5), at(2026, 3, 1, 9));
        QTest::newRow("same date and creation: id text order")
            << item("a-2", at(2026, 3, 5), created) << item("b-1", at(2026, 3, 5), created);
        QTest::newRow("ids by character codes, capitals first")
            << item("B", at(2026, 3, 5), created) << item("a", at(2026, 3, 5), created);
        QTest::newRow("across a year end")
            << item("x", at(2025, 12, 31), created) << item("w", at(2026, 1, 1), created);
    }
    void ordering()
    {
        QFETCH(OutstandingChargeItem, earlier);
        QFETCH(OutstandingChargeItem, later);
        QVERIFY(compareOutstandingItems(earlier, later) < 0);
        QVERIFY(compareOutstandingItems(later, earlier) > 0);
        QCOMPARE(compareOutstandingItems(earlier, earlier), 0);
    }

    void sortsOldestFirst()
    {
        const QDateTime created = at(2026, 3, 1, 8);
        QList<OutstandingChargeItem> items = {
            item("d", at(2026, 3, 6), created),        item("b", at(2026, 3, 5), created),
            item("c", at(2026, 3, 5, 10), created),    item("a", at(2026, 3, 5), created),
            item("e", at(2026, 2, 1), at(2026, 3, 2)),
        };
        std::sort(items.begin(), items.end(),
                  [](const auto& x, const auto& y) { return compareOutstandingItems(x, y) < 0; });
        QStringList ids;
        for (const auto& i : items)
            ids << i.chargeRefId;
        QCOMPARE(ids, (QStringList{"e", "a", "b", "c", "d"}));
    }

    void builtItems()
    {
        OutstandingChargeSources sources;
        sources.rentCharges = {rent("r-paid", QDate(2026, 1, 5), 10000), rent("r-one", QDate(2026, 2, 5), 10000),
                               rent("r-over", QDate(2026, 3, 5), 10000), rent("r-open", QDate(2026, 4, 5), 10000)};
        sources.utilityCharges = {utility("u-water", "L-u1", UtilityType::water, 3000),
                                  utility("u-no-ledger", std::nullopt, UtilityType::electricity, 4000),
                                  utility("u-power", "L-u2", UtilityType::electricity, 2500)};
        sources.lateFees = {lateFee("f-waived", "L-f1", 500, true), lateFee("f-open", "L-f2", 500, false)};
        sources.otherCharges = {other("o-1", "L-o1", "Key replacement", 1200), other("o-paid", "L-o2", "Paint", 800)};
        sources.allocations = {
            allocation("r-paid", std::nullopt, 10000),
            allocation("r-one", std::nullopt, 9999),
            allocation("r-over", std::nullopt, 6000),
            allocation("r-over", std::nullopt, 4500),
            allocation(std::nullopt, "L-u1", 1000),
            allocation("L-u2", std::nullopt, 2500), // keyed as rent: does not pay the bill
            allocation(std::nullopt, "L-f2", 200),
            allocation(std::nullopt, "L-o2", 800),
            allocation(std::nullopt, "r-open", 10000), // a ledger key equal to a rent id is not rent
        };

        const auto items = buildOutstandingChargeItems(sources, UtilityItemLabel::byUtilityType);
        QCOMPARE(describe(items),
                 (QStringList{"0:r-one:Rent:1", "0:r-open:Rent:10000", "1:u-water:Water:2000",
                              "1:u-power:Electricity:2500", "2:f-open:Late fee:300", "3:o-1:Key replacement:1200"}));
        QCOMPARE(items[0].date, at(2026, 2, 5));
        QCOMPARE(items[2].date, at(2026, 1, 31)); // a bill's period end
        QCOMPARE(items[2].createdAt, at(2026, 2, 1, 9));
        QCOMPARE(items[4].date, at(2026, 1, 8, 10)); // a late fee's creation
        QCOMPARE(items[5].date, at(2025, 12, 20));   // an other charge's charge date

        const auto generic = buildOutstandingChargeItems(sources, UtilityItemLabel::generic);
        QCOMPARE(generic[2].label, QStringLiteral("Utility"));
        QCOMPARE(generic[3].label, QStringLiteral("Utility"));
    }

    void adjustedLateFeeIsNeverOwed()
    {
        OutstandingChargeSources sources;
        sources.lateFees = {lateFee("f", "L-f", 500, true)};
        QVERIFY(buildOutstandingChargeItems(sources, UtilityItemLabel::byUtilityType).isEmpty());
    }

    void kindsMapOntoPayableTypes()
    {
        QCOMPARE(payableChargeType(OutstandingChargeKind::rent), PayableChargeType::rent);
        QCOMPARE(payableChargeType(OutstandingChargeKind::utility), PayableChargeType::utility);
        QCOMPARE(payableChargeType(OutstandingChargeKind::lateFee), PayableChargeType::lateFee);
        QCOMPARE(payableChargeType(OutstandingChargeKind::other), PayableChargeType::other);
    }

    // Both pages that record payments turn the dialog's split into lines through this one rule.
    void paymentLinesTakeTheKindOfTheItemTheyName()
    {
        OutstandingChargeItem rentItem = item(QStringLiteral("r1"), at(2026, 1, 1), at(2026, 1, 1));
        OutstandingChargeItem feeItem = item(QStringLiteral("f1"), at(2026, 1, 5), at(2026, 1, 5));
        feeItem.kind = OutstandingChargeKind::lateFee;
        const QList<PaymentAllocationLine> lines = paymentAllocationLines(
            {rentItem, feeItem}, {{QStringLiteral("f1"), 500}, {QStringLiteral("r1"), 0}, {QStringLiteral("r1"), 300}});
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].chargeType, PayableChargeType::lateFee);
        QCOMPARE(lines[0].chargeRefId, QStringLiteral("f1"));
        QCOMPARE(lines[0].amountMinorUnits, 500);
        QCOMPARE(lines[1].chargeType, PayableChargeType::rent);
        QCOMPARE(lines[1].amountMinorUnits, 300);
    }

    // An id the page did not list is never booked, under rent or any other kind.
    void paymentLinesRefuseAnUnknownCharge()
    {
        const OutstandingChargeItem rentItem = item(QStringLiteral("r1"), at(2026, 1, 1), at(2026, 1, 1));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 paymentAllocationLines({rentItem}, {{QStringLiteral("gone"), 100}}));
        // An entry of 0 names nothing to book.
        QVERIFY(paymentAllocationLines({rentItem}, {{QStringLiteral("gone"), 0}}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOutstandingChargeItems)
#include "test_outstanding_charge_items.moc"
