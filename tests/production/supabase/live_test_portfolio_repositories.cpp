#include "platform/supabase/supabase_client.h"
#include "production/repositories/property_failure.h"
#include "production/repositories/tenant_failure.h"
#include "production/repositories/unit_failure.h"
#include "production/supabase/repositories/supabase_property_repository.h"
#include "production/supabase/repositories/supabase_tenancy_repository.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"
#include "production/supabase/repositories/supabase_unit_repository.h"
#include "support/await_task.h"
#include "support/failure_message.h"
#include "support/ledger_seed.h"
#include "support/live_client.h"

#include <QTcpServer>
#include <QTest>
#include <QUuid>

namespace {

const QString kPermission = QStringLiteral("You don't have permission to do that in this workspace.");

QString absentId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QStringList idsOf(const auto& records)
{
    QStringList ids;
    for (const auto& record : records)
        ids << record.id;
    return ids;
}

QString storedText(const QString& table, const QString& column, const QString& id)
{
    return LedgerSeed::sqlValue(
        QStringLiteral("select coalesce(%1::text, '<null>') from public.%2 where id = :'id';\n").arg(column, table),
        {{QStringLiteral("id"), id}});
}

} // namespace

class TestPortfolioRepositoriesLive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void properties()
    {
        auto owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("prop.paths"));
        SupabasePropertyRepository properties(*owner.client);

        const Property blank = awaitTask(properties.createProperty(
            QStringLiteral("Lotus Court"), PropertyType::residential, QStringLiteral("   "), owner.workspaceId));
        QCOMPARE(blank.name, QStringLiteral("Lotus Court"));
        QCOMPARE(blank.location, QString());
        QCOMPARE(storedText(QStringLiteral("properties"), QStringLiteral("location"), blank.id),
                 QStringLiteral("<null>"));
        QCOMPARE(blank.totalUnits, 0);
        QCOMPARE(blank.monthlyRent, 0);

        const Property shops = awaitTask(properties.createProperty(
            QStringLiteral("MG Road Shops"), PropertyType::commercial, QStringLiteral("  Pune "), owner.workspaceId));
        QCOMPARE(shops.type, PropertyType::commercial);
        QCOMPARE(shops.location, QStringLiteral("Pune"));
        QCOMPARE(idsOf(awaitTask(properties.getProperties(owner.workspaceId))), QStringList({shops.id, blank.id}));

        const Property renamed = awaitTask(properties.updateProperty(blank.id, QStringLiteral("Lotus Court II"),
                                                                     PropertyType::commercial, std::nullopt));
        QCOMPARE(renamed.id, blank.id);
        QCOMPARE(renamed.name, QStringLiteral("Lotus Court II"));
        QCOMPARE(renamed.type, PropertyType::commercial);
        QCOMPARE(awaitTask(properties.getProperty(blank.id))->name, QStringLiteral("Lotus Court II"));
        QVERIFY(!awaitTask(properties.getProperty(absentId())).has_value());

        awaitTask(properties.archiveProperty(blank.id));
        QVERIFY(!storedText(QStringLiteral("properties"), QStringLiteral("archived_at"), blank.id)
                     .startsWith(QLatin1Char('<')));
        QCOMPARE(idsOf(awaitTask(properties.getProperties(owner.workspaceId))), QStringList({shops.id}));
        QCOMPARE(awaitTask(properties.getProperty(blank.id))->name, QStringLiteral("Lotus Court II"));
        awaitTask(properties.archiveProperty(absentId())); // no row changed is no error

        // A write that finds no row to return fails with the fallback sentence.
        QCOMPARE(failureMessage<PropertyFailure>(properties.updateProperty(absentId(), QStringLiteral("X"),
                                                                           PropertyType::residential, std::nullopt)),
                 QString::fromLatin1(SupabasePropertyRepository::kFallbackMessage));
    }

    void propertyFiguresFromUnitsAndTenancies()
    {
        auto owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("prop.figures"));
        SupabasePropertyRepository properties(*owner.client);
        SupabaseUnitRepository units(*owner.client);
        SupabaseTenantRepository tenants(*owner.client);
        SupabaseTenancyRepository tenancies(*owner.client);

        const Property property = awaitTask(properties.createProperty(
            QStringLiteral("Green Park"), PropertyType::residential, std::nullopt, owner.workspaceId));
        const RentalUnit vacant =
            awaitTask(units.createUnit(QStringLiteral("A-1"), 12500, property.id, owner.workspaceId));
        const RentalUnit let = awaitTask(units.createUnit(QStringLiteral("A-2"), 8000, property.id, owner.workspaceId));
        const RentalUnit archived =
            awaitTask(units.createUnit(QStringLiteral("A-3"), 1000, property.id, owner.workspaceId));
        awaitTask(units.archiveUnit(archived.id));
        const Tenant tenant =
            awaitTask(tenants.createTenant(QStringLiteral("Ravi Kumar"), std::nullopt, owner.workspaceId));
        // An ended tenancy of the vacant unit leaves its listed rent in the sum.
        const Tenancy ended = awaitTask(tenancies.startTenancy(vacant.id, tenant.id, QDate(2024, 1, 1), 99'999'900,
                                                               std::nullopt, owner.workspaceId));
        awaitTask(tenancies.endTenancy(QDate(2024, 6, 30), ended.id));
        awaitTask(tenancies.startTenancy(let.id, tenant.id, QDate(2025, 1, 1), 900'050, 5, owner.workspaceId));

        const Property read = *awaitTask(properties.getProperty(property.id));
        QCOMPARE(read.totalUnits, 3); // the archived unit is embedded too
        QCOMPARE(read.occupiedUnits, 1);
        QCOMPARE(read.vacantUnits, 2);
        // 12,500 rupees listed + 9,000.50 agreed + 1,000 listed, the paise dropped.
        QCOMPARE(read.monthlyRent, qint64(22'500));
        const QList<Property> listed = awaitTask(properties.getProperties(owner.workspaceId));
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().monthlyRent, qint64(22'500));
        QCOMPARE(listed.first().occupiedUnits, 1);
    }

    void units()
    {
        auto owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("unit.paths"));
        SupabasePropertyRepository properties(*owner.client);
        SupabaseUnitRepository units(*owner.client);
        SupabaseTenantRepository tenants(*owner.client);
        SupabaseTenancyRepository tenancies(*owner.client);
        const Property towers = awaitTask(properties.createProperty(
            QStringLiteral("Sea View Towers"), PropertyType::commercial, std::nullopt, owner.workspaceId));
        const Property villas = awaitTask(properties.createProperty(
            QStringLiteral("Palm Villas"), PropertyType::residential, std::nullopt, owner.workspaceId));

        const RentalUnit first =
            awaitTask(units.createUnit(QStringLiteral("101"), 12500, towers.id, owner.workspaceId));
        QCOMPARE(first.monthlyRent, qint64(12500));
        QCOMPARE(storedText(QStringLiteral("units"), QStringLiteral("monthly_rent_minor_units"), first.id),
                 QStringLiteral("1250000"));
        QCOMPARE(first.propertyId, towers.id);
        QCOMPARE(first.propertyName, QStringLiteral("Sea View Towers"));
        QCOMPARE(first.propertyType, PropertyType::commercial);
        QCOMPARE(first.occupancy, UnitOccupancyStatus::vacant);
        QVERIFY(!first.activeTenancyId.has_value());
        const RentalUnit second =
            awaitTask(units.createUnit(QStringLiteral("102"), 9000, towers.id, owner.workspaceId));
        const RentalUnit villa =
            awaitTask(units.createUnit(QStringLiteral("101"), 30000, villas.id, owner.workspaceId));
        QCOMPARE(villa.propertyType, PropertyType::residential);

        QCOMPARE(idsOf(awaitTask(units.getUnits(owner.workspaceId))), QStringList({villa.id, second.id, first.id}));
        QCOMPARE(idsOf(awaitTask(units.getUnits(owner.workspaceId, towers.id))), QStringList({second.id, first.id}));

        // A label is unique within its property, on create and on update.
        const QString duplicate = QString::fromLatin1(SupabaseUnitRepository::kDuplicateLabelMessage);
        QCOMPARE(failureMessage<UnitFailure>(units.createUnit(QStringLiteral("101"), 1, towers.id, owner.workspaceId)),
                 duplicate);
        QCOMPARE(failureMessage<UnitFailure>(units.updateUnit(second.id, QStringLiteral("101"), 9000)), duplicate);

        const RentalUnit updated = awaitTask(units.updateUnit(second.id, QStringLiteral("102B"), 9500));
        QCOMPARE(updated.label, QStringLiteral("102B"));
        QCOMPARE(updated.monthlyRent, qint64(9500));
        QCOMPARE(updated.propertyName, QStringLiteral("Sea View Towers"));

        const Tenant tenant =
            awaitTask(tenants.createTenant(QStringLiteral("Meera Nair"), std::nullopt, owner.workspaceId));
        const Tenancy tenancy = awaitTask(
            tenancies.startTenancy(first.id, tenant.id, QDate(2025, 2, 1), 1'200'000, std::nullopt, owner.workspaceId));
        const RentalUnit occupied = *awaitTask(units.getUnit(first.id));
        QCOMPARE(occupied.occupancy, UnitOccupancyStatus::occupied);
        QCOMPARE(occupied.activeTenancyId, std::optional<QString>(tenancy.id));
        QCOMPARE(occupied.tenantFullName, std::optional<QString>(QStringLiteral("Meera Nair")));

        awaitTask(units.archiveUnit(second.id));
        QCOMPARE(idsOf(awaitTask(units.getUnits(owner.workspaceId, towers.id))), QStringList({first.id}));
        QCOMPARE(awaitTask(units.getUnit(second.id))->label, QStringLiteral("102B"));
        QVERIFY(!awaitTask(units.getUnit(absentId())).has_value());
        QCOMPARE(failureMessage<UnitFailure>(units.updateUnit(absentId(), QStringLiteral("X"), 1)),
                 QString::fromLatin1(SupabaseUnitRepository::kFallbackMessage));
    }

    void tenants()
    {
        auto owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("tenant.paths"));
        SupabasePropertyRepository properties(*owner.client);
        SupabaseUnitRepository units(*owner.client);
        SupabaseTenantRepository tenants(*owner.client);
        SupabaseTenancyRepository tenancies(*owner.client);
        const Property property = awaitTask(properties.createProperty(
            QStringLiteral("Lake Side"), PropertyType::residential, std::nullopt, owner.workspaceId));
        const RentalUnit unit =
            awaitTask(units.createUnit(QStringLiteral("G-1"), 15000, property.id, owner.workspaceId));

        const Tenant withPhone = awaitTask(
            tenants.createTenant(QStringLiteral("Anil Rao"), QStringLiteral("+91 98450 12345"), owner.workspaceId));
        QCOMPARE(withPhone.fullName, QStringLiteral("Anil Rao"));
        QCOMPARE(withPhone.phone, std::optional<QString>(QStringLiteral("+91 98450 12345")));
        QVERIFY(!withPhone.activeTenancyId.has_value());
        const Tenant withoutPhone =
            awaitTask(tenants.createTenant(QStringLiteral("Sunita Devi"), std::nullopt, owner.workspaceId));
        QVERIFY(!withoutPhone.phone.has_value());
        QCOMPARE(idsOf(awaitTask(tenants.getTenants(owner.workspaceId))), QStringList({withoutPhone.id, withPhone.id}));

        const Tenant updated =
            awaitTask(tenants.updateTenant(withPhone.id, QStringLiteral("Anil K. Rao"), std::nullopt));
        QCOMPARE(updated.fullName, QStringLiteral("Anil K. Rao"));
        QVERIFY(!updated.phone.has_value());

        const Tenancy tenancy = awaitTask(tenancies.startTenancy(unit.id, withPhone.id, QDate(2025, 4, 1), 1'450'075,
                                                                 std::nullopt, owner.workspaceId));
        const Tenant renting = *awaitTask(tenants.getTenant(withPhone.id));
        QCOMPARE(renting.activeTenancyId, std::optional<QString>(tenancy.id));
        QCOMPARE(renting.unitId, std::optional<QString>(unit.id));
        QCOMPARE(renting.unitLabel, std::optional<QString>(QStringLiteral("G-1")));
        QCOMPARE(renting.propertyId, std::optional<QString>(property.id));
        QCOMPARE(renting.propertyName, std::optional<QString>(QStringLiteral("Lake Side")));
        QCOMPARE(renting.agreedRent, std::optional<qint64>(14'500));

        // While the tenancy is active the tenant stays; once it has ended the tenant can go.
        QCOMPARE(failureMessage<TenantFailure>(tenants.archiveTenant(withPhone.id)),
                 QString::fromLatin1(SupabaseTenantRepository::kActiveTenancyMessage));
        QCOMPARE(storedText(QStringLiteral("tenants"), QStringLiteral("archived_at"), withPhone.id),
                 QStringLiteral("<null>"));
        awaitTask(tenancies.endTenancy(QDate(2025, 9, 30), tenancy.id));
        QVERIFY(!awaitTask(tenants.getTenant(withPhone.id))->activeTenancyId.has_value());
        awaitTask(tenants.archiveTenant(withPhone.id));
        QCOMPARE(idsOf(awaitTask(tenants.getTenants(owner.workspaceId))), QStringList({withoutPhone.id}));
        QCOMPARE(awaitTask(tenants.getTenant(withPhone.id))->fullName, QStringLiteral("Anil K. Rao"));
        QVERIFY(!awaitTask(tenants.getTenant(absentId())).has_value());
        QCOMPARE(failureMessage<TenantFailure>(tenants.updateTenant(absentId(), QStringLiteral("X"), std::nullopt)),
                 QString::fromLatin1(SupabaseTenantRepository::kFallbackMessage));
    }

    void tenantWithTwoActiveTenanciesIsNotArchived()
    {
        auto owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("tenant.two"));
        SupabasePropertyRepository properties(*owner.client);
        SupabaseUnitRepository units(*owner.client);
        SupabaseTenantRepository tenants(*owner.client);
        SupabaseTenancyRepository tenancies(*owner.client);
        const Property property = awaitTask(properties.createProperty(
            QStringLiteral("Twin Homes"), PropertyType::residential, std::nullopt, owner.workspaceId));
        const Tenant tenant =
            awaitTask(tenants.createTenant(QStringLiteral("Kiran Shah"), std::nullopt, owner.workspaceId));
        for (const char* label : {"1", "2"}) {
            const RentalUnit unit =
                awaitTask(units.createUnit(QString::fromLatin1(label), 5000, property.id, owner.workspaceId));
            awaitTask(tenancies.startTenancy(unit.id, tenant.id, QDate(2025, 1, 1), 500'000, std::nullopt,
                                             owner.workspaceId));
        }
        QCOMPARE(failureMessage<TenantFailure>(tenants.archiveTenant(tenant.id)),
                 QString::fromLatin1(SupabaseTenantRepository::kFallbackMessage));
        QCOMPARE(storedText(QStringLiteral("tenants"), QStringLiteral("archived_at"), tenant.id),
                 QStringLiteral("<null>"));
    }

    void anotherWorkspaceIsRefused()
    {
        auto owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("perm.owner"));
        auto stranger = LedgerSeed::ownerWithWorkspace(QStringLiteral("perm.stranger"));
        SupabasePropertyRepository ownProperties(*owner.client);
        SupabaseUnitRepository ownUnits(*owner.client);
        const Property property = awaitTask(ownProperties.createProperty(
            QStringLiteral("Private Estate"), PropertyType::residential, std::nullopt, owner.workspaceId));
        const RentalUnit unit =
            awaitTask(ownUnits.createUnit(QStringLiteral("1"), 100, property.id, owner.workspaceId));

        SupabasePropertyRepository properties(*stranger.client);
        SupabaseUnitRepository units(*stranger.client);
        SupabaseTenantRepository tenants(*stranger.client);
        QCOMPARE(failureMessage<PropertyFailure>(properties.createProperty(
                     QStringLiteral("Mine now"), PropertyType::residential, std::nullopt, owner.workspaceId)),
                 kPermission);
        QCOMPARE(
            failureMessage<UnitFailure>(units.createUnit(QStringLiteral("2"), 100, property.id, owner.workspaceId)),
            kPermission);
        QCOMPARE(failureMessage<TenantFailure>(
                     tenants.createTenant(QStringLiteral("Intruder"), std::nullopt, owner.workspaceId)),
                 kPermission);
        // Rows of another workspace are not seen at all.
        QVERIFY(awaitTask(properties.getProperties(owner.workspaceId)).isEmpty());
        QVERIFY(!awaitTask(units.getUnit(unit.id)).has_value());
        QCOMPARE(failureMessage<PropertyFailure>(properties.updateProperty(property.id, QStringLiteral("Taken"),
                                                                           PropertyType::residential, std::nullopt)),
                 QString::fromLatin1(SupabasePropertyRepository::kFallbackMessage));
        awaitTask(properties.archiveProperty(property.id));
        QCOMPARE(storedText(QStringLiteral("properties"), QStringLiteral("archived_at"), property.id),
                 QStringLiteral("<null>"));
    }

    void lostConnection()
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        SupabaseClientOptions options =
            LiveClient::options(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        SupabaseClient offline(options);
        awaitTask(offline.start());
        const QString noConnection = QString::fromLatin1(RepositoryFailure::kNoConnectionMessage);
        SupabasePropertyRepository properties(offline);
        SupabaseUnitRepository units(offline);
        SupabaseTenantRepository tenants(offline);
        QCOMPARE(failureMessage<PropertyFailure>(properties.getProperties(absentId())), noConnection);
        QCOMPARE(failureMessage<UnitFailure>(units.archiveUnit(absentId())), noConnection);
        QCOMPARE(failureMessage<TenantFailure>(tenants.archiveTenant(absentId())), noConnection);
    }
};

QTEST_GUILESS_MAIN(TestPortfolioRepositoriesLive)
#include "live_test_portfolio_repositories.moc"
