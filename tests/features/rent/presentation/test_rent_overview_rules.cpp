// The rent overview's filter of its rows and the banners of the generation runs.

#include "features/rent/presentation/generation_banner.h"
#include "features/rent/presentation/rent_overview_filter.h"
#include "production/entities/generation_results.h"

#include <QTest>

Q_DECLARE_METATYPE(RentStatusFilter)
Q_DECLARE_METATYPE(GenerationKind)

namespace {

TenancyRentBreakdown breakdown(const QString& name, std::optional<QString> property, std::optional<QString> unit,
                               std::optional<RentChargeStatus> worst)
{
    TenancyRentBreakdown b;
    b.tenant.id = name;
    b.tenant.fullName = name;
    b.tenant.propertyName = std::move(property);
    b.tenant.unitLabel = std::move(unit);
    b.tenant.activeTenancyId = name + QStringLiteral("-tenancy");
    b.worstStatus = worst;
    return b;
}

QStringList names(const QList<TenancyRentBreakdown>& breakdowns)
{
    QStringList out;
    for (const TenancyRentBreakdown& b : breakdowns)
        out << b.tenant.fullName;
    return out;
}

const QList<TenancyRentBreakdown> kRows = {
    breakdown(QStringLiteral("Asha Rao"), QStringLiteral("Lake View"), QStringLiteral("A-101"), RentChargeStatus::paid),
    breakdown(QStringLiteral("Vikram Shah"), QStringLiteral("Hill Side"), QStringLiteral("B-2"),
              RentChargeStatus::overdue),
    breakdown(QStringLiteral("Meena Iyer"), std::nullopt, std::nullopt, std::nullopt),
    breakdown(QStringLiteral("Ravi Kumar"), QStringLiteral("Lake View"), QStringLiteral("C-3"),
              RentChargeStatus::partial),
    breakdown(QStringLiteral("Divya Nair"), QStringLiteral("Palm Court"), QStringLiteral("D-4"),
              RentChargeStatus::pending),
};

} // namespace

class TestRentOverviewRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filterByStatusAndSearch_data()
    {
        QTest::addColumn<RentStatusFilter>("filter");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");

        const QStringList all = names(kRows);
        QTest::newRow("all passes every row, one without charges too") << RentStatusFilter::all << QString() << all;
        QTest::newRow("paid") << RentStatusFilter::paid << QString() << QStringList{QStringLiteral("Asha Rao")};
        QTest::newRow("overdue") << RentStatusFilter::overdue << QString()
                                 << QStringList{QStringLiteral("Vikram Shah")};
        QTest::newRow("partial") << RentStatusFilter::partial << QString() << QStringList{QStringLiteral("Ravi Kumar")};
        QTest::newRow("pending leaves out the row without charges")
            << RentStatusFilter::pending << QString() << QStringList{QStringLiteral("Divya Nair")};
        QTest::newRow("search ignores case and surrounding spaces, keeps order")
            << RentStatusFilter::all << QStringLiteral("  LAKE view ")
            << QStringList{QStringLiteral("Asha Rao"), QStringLiteral("Ravi Kumar")};
        QTest::newRow("search matches inside words of the name")
            << RentStatusFilter::all << QStringLiteral("kram") << QStringList{QStringLiteral("Vikram Shah")};
        QTest::newRow("search matches the unit label")
            << RentStatusFilter::all << QStringLiteral("d-4") << QStringList{QStringLiteral("Divya Nair")};
        QTest::newRow("absent names match nothing")
            << RentStatusFilter::all << QStringLiteral("meena") << QStringList{QStringLiteral("Meena Iyer")};
        QTest::newRow("status and search together")
            << RentStatusFilter::paid << QStringLiteral("lake") << QStringList{QStringLiteral("Asha Rao")};
        QTest::newRow("spaces only search everything") << RentStatusFilter::all << QStringLiteral("   ") << all;
        QTest::newRow("nothing matches") << RentStatusFilter::overdue << QStringLiteral("lake") << QStringList{};
    }
    void filterByStatusAndSearch()
    {
        QFETCH(RentStatusFilter, filter);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        QCOMPARE(names(filterRentBreakdowns(kRows, filter, search)), expected);
    }

    void emptyMessages()
    {
        QCOMPARE(rentFilterEmptyMessage(RentStatusFilter::overdue), QStringLiteral("No overdue rent 🎉"));
        QCOMPARE(rentFilterEmptyMessage(RentStatusFilter::pending), QStringLiteral("No pending payments."));
        QCOMPARE(rentFilterEmptyMessage(RentStatusFilter::partial), QStringLiteral("No partial payments."));
        QCOMPARE(rentFilterEmptyMessage(RentStatusFilter::paid), QStringLiteral("No matching rent records."));
        QCOMPARE(rentFilterEmptyMessage(RentStatusFilter::all), QStringLiteral("No matching rent records."));
    }

    void bannerText_data()
    {
        QTest::addColumn<GenerationKind>("kind");
        QTest::addColumn<int>("results");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QString>("expected");

        QTest::newRow("one of three failed")
            << GenerationKind::rent << 3 << 1
            << QStringLiteral("Rent charges generated for 2 tenancies. 1 tenancy needs attention.");
        QTest::newRow("every one failed")
            << GenerationKind::rent << 1 << 1
            << QStringLiteral("Rent charges generated for 0 tenancies. 1 tenancy needs attention.");
        QTest::newRow("late fees, one succeeded")
            << GenerationKind::lateFees << 3 << 2
            << QStringLiteral("Late fees generated for 1 tenancy. 2 tenancies need attention.");
        QTest::newRow("utilities") << GenerationKind::utilities << 5 << 3
                                   << QStringLiteral(
                                          "Utility charges generated for 2 tenancies. 3 tenancies need attention.");
        QTest::newRow("no failure, no banner") << GenerationKind::rent << 4 << 0 << QString();
        QTest::newRow("no results, no banner") << GenerationKind::lateFees << 0 << 0 << QString();
    }
    void bannerText()
    {
        QFETCH(GenerationKind, kind);
        QFETCH(int, results);
        QFETCH(int, failed);
        QFETCH(QString, expected);
        QCOMPARE(generationBannerText(kind, results, failed).value_or(QString()), expected);
    }

    void bannerCountsFailedResults()
    {
        const QList<RentChargeGenerationResult> results = {{true}, {false}, {true}};
        QCOMPARE(generationBannerText(GenerationKind::rent, results).value_or(QString()),
                 QStringLiteral("Rent charges generated for 2 tenancies. 1 tenancy needs attention."));
        const QList<LateFeeGenerationResult> fine = {{true}, {true}};
        QVERIFY(!generationBannerText(GenerationKind::lateFees, fine));
    }
};

QTEST_GUILESS_MAIN(TestRentOverviewRules)
#include "test_rent_overview_rules.moc"
