#include "features/reports/domain/export_format.h"
#include "features/reports/domain/report_dataset_builder.h"
#include "features/reports/domain/report_filter.h"
#include "features/reports/presentation/widgets/report_filter_bar.h"

#include <QTest>

Q_DECLARE_METATYPE(ReportArea)
Q_DECLARE_METATYPE(ExportFormat)
Q_DECLARE_METATYPE(std::optional<QDate>)

namespace {

const QDateTime kAt(QDate(2025, 2, 3), QTime(9, 0));
const QString kSubtitle = QStringLiteral("No filters applied");

QString textOf(const ReportCell& cell)
{
    return std::holds_alternative<QString>(cell) ? std::get<QString>(cell) : QStringLiteral("<not text>");
}

} // namespace

class TestReportDatasetBuilder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void areasInOrderWithTitles()
    {
        QStringList titles;
        for (ReportArea area : allReportAreas())
            titles << reportAreaTitle(area);
        QCOMPARE(titles, (QStringList{"Properties", "Units", "Tenants", "Tenancies", "Rent Charges",
                                      "Payments / Allocations", "Electricity", "Water", "Security Deposits"}));
        QCOMPARE(reportAreaDescription(ReportArea::tenancies),
                 QStringLiteral("Every tenancy — dates, agreed rent, state."));
    }

    void fileNames_data()
    {
        QTest::addColumn<ReportArea>("area");
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("name");
        QTest::newRow("rent charges csv")
            << ReportArea::rentCharges << ExportFormat::csv << QStringLiteral("Rent_Charges_2025-02-03.csv");
        QTest::newRow("payments pdf") << ReportArea::paymentsAndAllocations << ExportFormat::pdf
                                      << QStringLiteral("Payments_Allocations_2025-02-03.pdf");
        QTest::newRow("deposits xlsx") << ReportArea::securityDeposits << ExportFormat::excel
                                       << QStringLiteral("Security_Deposits_2025-02-03.xlsx");
    }
    void fileNames()
    {
        QFETCH(ReportArea, area);
        QFETCH(ExportFormat, format);
        QFETCH(QString, name);
        QCOMPARE(reportFileName(area, kAt, format), name);
    }

    void capabilities()
    {
        const auto of = ReportFilterCapability::of;
        QVERIFY(!of(ReportArea::properties).offersAny());
        QVERIFY(of(ReportArea::units).property && !of(ReportArea::units).unit);
        QVERIFY(of(ReportArea::tenants).unit && !of(ReportArea::tenants).tenant && !of(ReportArea::tenants).dateRange);
        QCOMPARE(of(ReportArea::tenancies).dateCaption, std::optional<QString>(QStringLiteral("Start date")));
        QCOMPARE(of(ReportArea::paymentsAndAllocations).dateCaption,
                 std::optional<QString>(QStringLiteral("Paid date")));
        QVERIFY(!of(ReportArea::water).tenant);
        QCOMPARE(of(ReportArea::electricity).dateCaption, std::optional<QString>(QStringLiteral("Billing period")));
        QVERIFY(of(ReportArea::securityDeposits).tenant && !of(ReportArea::securityDeposits).dateRange);
    }

    void dateFilter_data()
    {
        QTest::addColumn<std::optional<QDate>>("from");
        QTest::addColumn<std::optional<QDate>>("to");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("passes");
        const std::optional<QDate> none;
        const QDate mar1(2025, 3, 1), mar31(2025, 3, 31);
        QTest::newRow("no bounds") << none << none << QDate(1999, 1, 1) << true;
        QTest::newRow("on the start") << std::optional(mar1) << std::optional(mar31) << mar1 << true;
        QTest::newRow("on the end") << std::optional(mar1) << std::optional(mar31) << mar31 << true;
        QTest::newRow("before the start") << std::optional(mar1) << std::optional(mar31) << QDate(2025, 2, 28) << false;
        QTest::newRow("after the end") << std::optional(mar1) << std::optional(mar31) << QDate(2025, 4, 1) << false;
        QTest::newRow("start only") << std::optional(mar1) << none << QDate(2030, 1, 1) << true;
        QTest::newRow("start after end") << std::optional(mar31) << std::optional(mar1) << QDate(2025, 3, 15) << false;
    }
    void dateFilter()
    {
        QFETCH(std::optional<QDate>, from);
        QFETCH(std::optional<QDate>, to);
        QFETCH(QDate, date);
        QFETCH(bool, passes);
        ReportFilter filter;
        filter.from = from;
        filter.to = to;
        QCOMPARE(filter.matchesDate(date), passes);
    }

    void dateRanges()
    {
        const std::optional<QDate> picked(QDate(2024, 5, 6));
        QCOMPARE(resolveDateRange(ReportDateMode::allTime, picked, picked), ReportDateRange());
        QCOMPARE(resolveDateRange(ReportDateMode::thisMonth, {}, {}, QDate(2025, 1, 31)),
                 ReportDateRange(QDate(2025, 1, 1), QDate(2025, 1, 31)));
        QCOMPARE(resolveDateRange(ReportDateMode::thisMonth, {}, {}, QDate(2024, 2, 10)),
                 ReportDateRange(QDate(2024, 2, 1), QDate(2024, 2, 29)));
        QCOMPARE(resolveDateRange(ReportDateMode::thisMonth, {}, {}, QDate(2025, 12, 1)),
                 ReportDateRange(QDate(2025, 12, 1), QDate(2025, 12, 31)));
        QCOMPARE(resolveDateRange(ReportDateMode::custom, picked, {}), ReportDateRange(picked, std::nullopt));
    }

    void propertiesAndUnits()
    {
        const ReportDataset properties = ReportDatasetBuilder::properties(
            {{QStringLiteral("Lake View"), PropertyType::commercial, QStringLiteral("Pune"), 3, 2, 1, 4500000}},
            kSubtitle, kAt);
        QCOMPARE(properties.title(), QStringLiteral("Properties"));
        QCOMPARE(properties.columns(),
                 (QStringList{"Property", "Type", "Location", "Total Units", "Occupied", "Vacant", "Expected Rent"}));
        QCOMPARE(properties.rows()[0],
                 (ReportRow{QStringLiteral("Lake View"), QStringLiteral("Commercial"), QStringLiteral("Pune"),
                            qint64(3), qint64(2), qint64(1), MoneyCell{4500000}}));
        const ReportDataset units =
            ReportDatasetBuilder::units({{QStringLiteral("Lake View"), QStringLiteral("A1"), PropertyType::residential,
                                          1500000, false, std::nullopt}},
                                        kSubtitle, kAt);
        QCOMPARE(units.rows()[0],
                 (ReportRow{QStringLiteral("Lake View"), QStringLiteral("A1"), QStringLiteral("Residential"),
                            MoneyCell{1500000}, QStringLiteral("Vacant"), ReportCell()}));
        QVERIFY(units.pdfHiddenColumns().isEmpty());
    }

    void rentChargesShowStoredAndCurrentStatus()
    {
        const ReportDataset dataset = ReportDatasetBuilder::rentCharges(
            {{QStringLiteral("P"), QStringLiteral("U"), QStringLiteral("T"), QDate(2025, 1, 5), 100,
              RentChargeStatus::pending, RentChargeStatus::overdue}},
            kSubtitle, kAt);
        QCOMPARE(textOf(dataset.rows()[0][5]), QStringLiteral("Pending"));
        QCOMPARE(textOf(dataset.rows()[0][6]), QStringLiteral("Overdue"));
        QCOMPARE(dataset.columns()[5], QStringLiteral("Status (as stored)"));
    }

    void paymentsRows()
    {
        PaymentAllocationReportRow allocated{QStringLiteral("pay-1"),
                                             QDateTime(QDate(2025, 3, 5), QTime(23, 30)),
                                             PaymentMethod::securityDeposit,
                                             QStringLiteral("March"),
                                             false,
                                             6000,
                                             QStringLiteral("P"),
                                             QStringLiteral("U"),
                                             QStringLiteral("T"),
                                             QDate(2025, 3, 1)};
        PaymentAllocationReportRow rest{QStringLiteral("pay-1"),
                                        allocated.paidAt,
                                        PaymentMethod::bank,
                                        std::nullopt,
                                        true,
                                        4000,
                                        std::nullopt,
                                        std::nullopt,
                                        std::nullopt,
                                        std::nullopt};
        const ReportDataset dataset = ReportDatasetBuilder::payments({allocated, rest}, kSubtitle, kAt);
        QCOMPARE(dataset.title(), QStringLiteral("Payments / Allocations"));
        QCOMPARE(dataset.pdfHiddenColumns(), QSet<QString>{QStringLiteral("Payment ID")});
        // The paid date is the stored calendar day, late evening included.
        QCOMPARE(dataset.rows()[0][1], ReportCell(QDate(2025, 3, 5)));
        QCOMPARE(textOf(dataset.rows()[0][2]), QStringLiteral("Deposit Applied"));
        QCOMPARE(textOf(dataset.rows()[0][4]), QStringLiteral("ALLOCATED"));
        QCOMPARE(dataset.rows()[1],
                 (ReportRow{QStringLiteral("pay-1"), QDate(2025, 3, 5), QStringLiteral("Bank transfer"), ReportCell(),
                            QStringLiteral("UNALLOCATED"), ReportCell(), ReportCell(), ReportCell(), ReportCell(),
                            MoneyCell{4000}}));
    }

    void utilityRateOrFixedAndReadings()
    {
        UtilityChargeReportRow metered{QStringLiteral("P"),
                                       QStringLiteral("U"),
                                       std::nullopt,
                                       QDate(2025, 1, 1),
                                       QDate(2025, 1, 31),
                                       UtilityBillingMode::metered,
                                       12345,
                                       15000,
                                       850,
                                       5000,
                                       99};
        UtilityChargeReportRow neither{QStringLiteral("P"),
                                       QStringLiteral("U"),
                                       QStringLiteral("T"),
                                       QDate(2025, 1, 1),
                                       QDate(2025, 1, 31),
                                       UtilityBillingMode::fixed,
                                       std::nullopt,
                                       std::nullopt,
                                       std::nullopt,
                                       std::nullopt,
                                       70000};
        UtilityChargeReportRow fixedOnly = neither;
        fixedOnly.fixedChargeMinorUnits = 70000;
        const ReportDataset dataset =
            ReportDatasetBuilder::utilityCharges(ReportArea::water, {metered, neither, fixedOnly}, kSubtitle, kAt);
        QCOMPARE(dataset.title(), QStringLiteral("Water"));
        QCOMPARE(dataset.rows()[0][6], ReportCell(12.345));
        QCOMPARE(dataset.rows()[0][7], ReportCell(15.0));
        QCOMPARE(dataset.rows()[0][8], ReportCell(MoneyCell{850})); // the rate wins over the fixed charge
        QCOMPARE(textOf(dataset.rows()[0][5]), QStringLiteral("Metered"));
        QVERIFY(std::holds_alternative<std::monostate>(dataset.rows()[1][8]));
        QVERIFY(std::holds_alternative<std::monostate>(dataset.rows()[1][6]));
        QCOMPARE(dataset.rows()[2][8], ReportCell(MoneyCell{70000}));
        QCOMPARE(ReportDatasetBuilder::utilityCharges(ReportArea::electricity, {}, kSubtitle, kAt).title(),
                 QStringLiteral("Electricity"));
    }

    void depositsWithAndWithoutTransactions()
    {
        SecurityDepositReportRow none{QStringLiteral("P"),
                                      QStringLiteral("U"),
                                      QStringLiteral("T"),
                                      2000000,
                                      SecurityDepositState::active,
                                      false,
                                      std::nullopt,
                                      std::nullopt,
                                      std::nullopt,
                                      std::nullopt};
        SecurityDepositReportRow deduction{QStringLiteral("P"),
                                           QStringLiteral("U"),
                                           QStringLiteral("T"),
                                           2000000,
                                           SecurityDepositState::settled,
                                           true,
                                           SecurityDepositTransactionType::deduction,
                                           50000,
                                           QDate(2025, 4, 1),
                                           QStringLiteral("Paint")};
        const ReportDataset dataset = ReportDatasetBuilder::securityDeposits({none, deduction}, kSubtitle, kAt);
        QCOMPARE(dataset.rows()[0],
                 (ReportRow{QStringLiteral("P"), QStringLiteral("U"), QStringLiteral("T"), MoneyCell{2000000},
                            QStringLiteral("Active"), QStringLiteral("No transactions yet"), ReportCell(), ReportCell(),
                            ReportCell()}));
        QCOMPARE(dataset.rows()[1],
                 (ReportRow{QStringLiteral("P"), QStringLiteral("U"), QStringLiteral("T"), MoneyCell{2000000},
                            QStringLiteral("Settled"), QStringLiteral("Deduction"), MoneyCell{50000}, QDate(2025, 4, 1),
                            QStringLiteral("Paint")}));
    }

    void tenantsAndTenancies()
    {
        const ReportDataset tenants = ReportDatasetBuilder::tenants(
            {{QStringLiteral("Asha"), std::nullopt, std::nullopt, std::nullopt, std::nullopt}}, kSubtitle, kAt);
        QCOMPARE(tenants.rows()[0],
                 (ReportRow{QStringLiteral("Asha"), ReportCell(), ReportCell(), ReportCell(), ReportCell()}));
        const ReportDataset tenancies =
            ReportDatasetBuilder::tenancies({{QStringLiteral("P"), QStringLiteral("U"), QStringLiteral("T"),
                                              QDate(2024, 1, 1), std::nullopt, 1200000, TenancyState::upcoming}},
                                            kSubtitle, kAt);
        QCOMPARE(tenancies.rows()[0],
                 (ReportRow{QStringLiteral("P"), QStringLiteral("U"), QStringLiteral("T"), QDate(2024, 1, 1),
                            ReportCell(), MoneyCell{1200000}, QStringLiteral("Upcoming")}));
    }
};

QTEST_GUILESS_MAIN(TestReportDatasetBuilder)
#include "test_report_dataset_builder.moc"
