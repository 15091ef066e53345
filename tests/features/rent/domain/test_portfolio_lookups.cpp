#include "features/rent/domain/portfolio_lookups.h"

#include <QTest>

namespace {

// One tenancy "t1" of tenant "n1" in unit "u1"; each row leaves out what it names.
PortfolioLookups lookupsWithout(bool noTenancy, bool noTenant, bool noUnit)
{
    PortfolioLookups lookups;
    Tenancy t;
    t.id = QStringLiteral("t1");
    t.tenantId = QStringLiteral("n1");
    t.unitId = QStringLiteral("u1");
    if (!noTenancy) {
        lookups.tenancies.append(t);
        lookups.tenancyById.insert(t.id, t);
    }
    if (!noTenant)
        lookups.tenantNameById.insert(QStringLiteral("n1"), QStringLiteral("Asha Rao"));
    if (!noUnit) {
        RentalUnit u;
        u.id = QStringLiteral("u1");
        u.propertyName = QStringLiteral("Lake View");
        u.label = QStringLiteral("A-101");
        lookups.unitById.insert(u.id, u);
    }
    return lookups;
}

} // namespace

class TestPortfolioLookups : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void partiesOfATenancy_data()
    {
        QTest::addColumn<bool>("noTenancy");
        QTest::addColumn<bool>("noTenant");
        QTest::addColumn<bool>("noUnit");
        QTest::addColumn<QString>("tenantName");
        QTest::addColumn<QString>("propertyName");
        QTest::addColumn<QString>("unitLabel");
        QTest::newRow("all found") << false << false << false << QStringLiteral("Asha Rao")
                                   << QStringLiteral("Lake View") << QStringLiteral("A-101");
        QTest::newRow("tenant not found") << false << true << false << QStringLiteral("Unknown tenant")
                                          << QStringLiteral("Lake View") << QStringLiteral("A-101");
        QTest::newRow("unit not found") << false << false << true << QStringLiteral("Asha Rao") << QString()
                                        << QString();
        QTest::newRow("tenancy not found")
            << true << false << false << QStringLiteral("Unknown tenant") << QString() << QString();
    }

    void partiesOfATenancy()
    {
        QFETCH(bool, noTenancy);
        QFETCH(bool, noTenant);
        QFETCH(bool, noUnit);
        QFETCH(QString, tenantName);
        QFETCH(QString, propertyName);
        QFETCH(QString, unitLabel);
        const TenancyParties parties =
            tenancyParties(lookupsWithout(noTenancy, noTenant, noUnit), QStringLiteral("t1"));
        QCOMPARE(parties.tenantName, tenantName);
        QCOMPARE(parties.propertyName, propertyName);
        QCOMPARE(parties.unitLabel, unitLabel);
    }
};

QTEST_GUILESS_MAIN(TestPortfolioLookups)
#include "test_portfolio_lookups.moc"
