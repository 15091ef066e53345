#include "production/mappers/mapper_test_support.h"
#include "production/supabase/mappers/property_mapper.h"
#include "production/supabase/mappers/row_reading.h"
#include "production/supabase/mappers/tenancy_mapper.h"
#include "production/supabase/mappers/tenant_mapper.h"
#include "production/supabase/mappers/unit_mapper.h"
#include "production/supabase/mappers/workspace_mapper.h"

#include <QTest>

using nlohmann::ordered_json;

namespace {

ordered_json propertyRow(const char* unitsJson)
{
    ordered_json row = json(R"({"id": "p1", "workspace_id": "w1", "name": "Lotus Court", "type": "residential",
                                "location": "Pune", "created_at": "2026-01-01T00:00:00+00:00"})");
    row["units"] = json(unitsJson);
    return row;
}

const char* kUnitRow = R"({"id": "u1", "workspace_id": "w1", "property_id": "p1", "label": "A-101",
    "monthly_rent_minor_units": 1500050, "properties": {"name": "Lotus Court", "type": "commercial"},
    "tenancies": [{"id": "t0", "state": "ended", "tenants": {"full_name": "Old Tenant"}},
                  {"id": "t1", "state": "active", "tenants": {"full_name": "Asha Rao"}}]})";

const char* kTenantRow =
    R"({"id": "n1", "workspace_id": "w1", "full_name": "Asha Rao", "phone": "+91 98200 00000",
    "tenancies": [{"id": "t0", "state": "ended", "agreed_rent_minor_units": 100000, "unit_id": "u0",
                   "units": {"id": "u0", "label": "B-2", "properties": {"id": "p0", "name": "Old"}}},
                  {"id": "t1", "state": "active", "agreed_rent_minor_units": 1234599, "unit_id": "u1",
                   "units": {"id": "u1", "label": "A-101", "properties": {"id": "p1", "name": "Lotus Court"}}}]})";

const char* kTenancyRow = R"({"id": "t1", "workspace_id": "w1", "unit_id": "u1", "tenant_id": "n1",
    "start_date": "2026-01-01", "end_date": null, "agreed_rent_minor_units": 1500000, "deposit_minor_units": 3000000,
    "due_day": 5, "state": "active", "created_at": "2026-01-01T08:00:00.5+00:00",
    "updated_at": "2026-01-02T08:00:00+00:00", "planned_move_out_date": null})";

} // namespace

class TestPortfolioMappers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void workspaces()
    {
        const ordered_json row = json(R"({"id": "w1", "name": "Rao Rentals", "created_at": "2026-01-01T00:00:00Z",
                                          "archived_at": null})");
        const Workspace workspace = workspaceFromRow(row);
        QCOMPARE(workspace.id, QStringLiteral("w1"));
        QCOMPARE(workspace.name, QStringLiteral("Rao Rentals"));
        QCOMPARE(workspaceFromMemberRow(ordered_json{{"workspaces", row}}).id, QStringLiteral("w1"));
        QCOMPARE(outcomeKind([&] { workspaceFromRow(withColumn(row, "created_at", "\"yesterday\"")); }),
                 QStringLiteral("format"));
        QCOMPARE(outcomeKind([&] { workspaceFromRow(withColumn(row, "name", "")); }), QStringLiteral("type"));
        QCOMPARE(outcomeKind([] { workspaceFromMemberRow(json(R"({"workspaces": null})")); }), QStringLiteral("type"));

        const auto member = workspaceMemberFromRow(json(R"({"role": "admin", "profiles": {"full_name": "  "}})"));
        QCOMPARE(member.role, std::optional<QString>("admin"));
        QCOMPARE(member.profileFullName, std::optional<QString>("  "));
        QCOMPARE(workspaceMemberFromRow(json(R"({"role": null, "profiles": null})")).profileFullName, std::nullopt);
        QCOMPARE(outcomeKind([] { workspaceMemberFromRow(json(R"({"role": 1})")); }), QStringLiteral("type"));
    }

    void propertyFigures_data()
    {
        QTest::addColumn<QString>("units");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("occupied");
        QTest::addColumn<qint64>("rent");
        QTest::newRow("units null") << "null" << 0 << 0 << qint64(0);
        QTest::newRow("listed rents summed before the paise are dropped")
            << R"([{"id": "u1", "monthly_rent_minor_units": 1999, "tenancies": []},
                   {"id": "u2", "monthly_rent_minor_units": 1999}])"
            << 2 << 0 << qint64(39);
        QTest::newRow("an occupied unit counts its agreed rent") << R"([{"id": "u1", "monthly_rent_minor_units": 500000,
                    "tenancies": [{"agreed_rent_minor_units": 450000, "state": "active"}]},
                   {"id": "u2", "monthly_rent_minor_units": 300000,
                    "tenancies": [{"agreed_rent_minor_units": 999999, "state": "ended"}]}])"
                                                                 << 2 << 1 << qint64(7500);
        QTest::newRow("two active tenancies count once, the first")
            << R"([{"id": "u1", "monthly_rent_minor_units": 500000,
                    "tenancies": [{"agreed_rent_minor_units": 410000, "state": "active"},
                                  {"agreed_rent_minor_units": 420000, "state": "active"}]}])"
            << 1 << 1 << qint64(4100);
        QTest::newRow("an occupied unit's listed rent is not read") << R"([{"id": "u1", "monthly_rent_minor_units": 1.5,
                    "tenancies": [{"agreed_rent_minor_units": 410000, "state": "active"}]}])"
                                                                    << 1 << 1 << qint64(4100);
    }
    void propertyFigures()
    {
        QFETCH(QString, units);
        QFETCH(int, total);
        QFETCH(int, occupied);
        QFETCH(qint64, rent);
        const Property property = propertyFromRow(propertyRow(units.toUtf8().constData()));
        QCOMPARE(property.totalUnits, total);
        QCOMPARE(property.occupiedUnits, occupied);
        QCOMPARE(property.vacantUnits, total - occupied);
        QCOMPARE(property.monthlyRent, rent);
    }

    void propertyColumns()
    {
        const ordered_json row = propertyRow("[]");
        const Property property = propertyFromRow(row);
        QCOMPARE(property.id, QStringLiteral("p1"));
        QCOMPARE(property.name, QStringLiteral("Lotus Court"));
        QCOMPARE(property.location, QStringLiteral("Pune"));
        QCOMPARE(property.type, PropertyType::residential);
        QCOMPARE(propertyFromRow(withColumn(row, "type", "\"commercial\"")).type, PropertyType::commercial);
        QCOMPARE(propertyFromRow(withColumn(row, "type", "\"Commercial\"")).type, PropertyType::residential);
        QCOMPARE(propertyFromRow(withColumn(row, "location", "null")).location, QString());
        QCOMPARE(propertyFromRow(withColumn(row, "location", "")).location, QString());
        QCOMPARE(outcomeKind([&] { propertyFromRow(withColumn(row, "type", "null")); }), QStringLiteral("type"));
        QCOMPARE(outcomeKind([] { propertyFromRow(propertyRow(R"([{"monthly_rent_minor_units": 1000.0}])")); }),
                 QStringLiteral("type"));
        QCOMPARE(outcomeKind([] {
                     propertyFromRow(propertyRow(R"([{"monthly_rent_minor_units": 1000,
                                                      "tenancies": [{"state": "active"}]}])"));
                 }),
                 QStringLiteral("type"));
    }

    void propertyWriteObject_data()
    {
        QTest::addColumn<PropertyType>("type");
        QTest::addColumn<std::optional<QString>>("location");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trimmed") << PropertyType::commercial << std::optional<QString>("  Pune  ")
                                 << R"({"name":"Lotus Court","type":"commercial","location":"Pune"})";
        QTest::newRow("blank is null") << PropertyType::residential << std::optional<QString>("   ")
                                       << R"({"name":"Lotus Court","type":"residential","location":null})";
        QTest::newRow("absent is null") << PropertyType::residential << std::optional<QString>()
                                        << R"({"name":"Lotus Court","type":"residential","location":null})";
    }
    void propertyWriteObject()
    {
        QFETCH(PropertyType, type);
        QFETCH(std::optional<QString>, location);
        QFETCH(QString, expected);
        QCOMPARE(dumped(propertyToRow("Lotus Court", type, location)), expected);
    }

    void units()
    {
        const ordered_json row = json(kUnitRow);
        const RentalUnit unit = unitFromRow(row);
        QCOMPARE(unit.id, QStringLiteral("u1"));
        QCOMPARE(unit.propertyId, QStringLiteral("p1"));
        QCOMPARE(unit.propertyName, QStringLiteral("Lotus Court"));
        QCOMPARE(unit.propertyType, PropertyType::commercial);
        QCOMPARE(unit.label, QStringLiteral("A-101"));
        QCOMPARE(unit.monthlyRent, qint64(15000));
        QCOMPARE(unit.occupancy, UnitOccupancyStatus::occupied);
        QCOMPARE(unit.tenantFullName, std::optional<QString>("Asha Rao"));
        QCOMPARE(unit.activeTenancyId, std::optional<QString>("t1"));

        const RentalUnit vacant = unitFromRow(withColumn(row, "tenancies", "null"));
        QCOMPARE(vacant.occupancy, UnitOccupancyStatus::vacant);
        QCOMPARE(vacant.tenantFullName, std::nullopt);
        QCOMPARE(vacant.activeTenancyId, std::nullopt);

        QCOMPARE(outcomeKind([&] { unitFromRow(withColumn(row, "properties", "")); }), QStringLiteral("type"));
        QCOMPARE(
            outcomeKind([&] { unitFromRow(withColumn(row, "tenancies", R"([{"id": "t1", "state": "active"}])")); }),
            QStringLiteral("type"));
        QCOMPARE(outcomeKind([&] { unitFromRow(withColumn(row, "monthly_rent_minor_units", "1500050.0")); }),
                 QStringLiteral("type"));
        QCOMPARE(dumped(unitToRow("A-101", 15000)),
                 QStringLiteral(R"({"label":"A-101","monthly_rent_minor_units":1500000})"));
    }

    void tenants()
    {
        const ordered_json row = json(kTenantRow);
        const Tenant tenant = tenantFromRow(row);
        QCOMPARE(tenant.id, QStringLiteral("n1"));
        QCOMPARE(tenant.fullName, QStringLiteral("Asha Rao"));
        QCOMPARE(tenant.phone, std::optional<QString>("+91 98200 00000"));
        QCOMPARE(tenant.activeTenancyId, std::optional<QString>("t1"));
        QCOMPARE(tenant.unitId, std::optional<QString>("u1"));
        QCOMPARE(tenant.unitLabel, std::optional<QString>("A-101"));
        QCOMPARE(tenant.propertyId, std::optional<QString>("p1"));
        QCOMPARE(tenant.propertyName, std::optional<QString>("Lotus Court"));
        QCOMPARE(tenant.agreedRent, std::optional<qint64>(12345));

        ordered_json endedOnly = row;
        endedOnly["tenancies"].erase(1);
        const Tenant former = tenantFromRow(endedOnly);
        QCOMPARE(former.activeTenancyId, std::nullopt);
        QCOMPARE(former.unitId, std::nullopt);
        QCOMPARE(former.propertyName, std::nullopt);
        QCOMPARE(former.agreedRent, std::nullopt);

        ordered_json withoutUnit = row;
        withoutUnit["tenancies"][1]["units"] = nullptr;
        const Tenant unplaced = tenantFromRow(withoutUnit);
        QCOMPARE(unplaced.activeTenancyId, std::optional<QString>("t1"));
        QCOMPARE(unplaced.unitId, std::nullopt);
        QCOMPARE(unplaced.agreedRent, std::optional<qint64>(12345));

        QCOMPARE(outcomeKind([&] { tenantFromRow(withColumn(row, "workspace_id", "")); }), QStringLiteral("type"));
        QCOMPARE(dumped(tenantToRow("Asha Rao", std::nullopt)),
                 QStringLiteral(R"({"full_name":"Asha Rao","phone":null})"));
        QCOMPARE(dumped(tenantToRow("Asha Rao", QStringLiteral("98200"))),
                 QStringLiteral(R"({"full_name":"Asha Rao","phone":"98200"})"));
    }

    void tenancies()
    {
        const ordered_json row = json(kTenancyRow);
        const Tenancy tenancy = tenancyFromRow(row);
        QCOMPARE(tenancy.id, QStringLiteral("t1"));
        QCOMPARE(tenancy.unitId, QStringLiteral("u1"));
        QCOMPARE(tenancy.tenantId, QStringLiteral("n1"));
        QCOMPARE(tenancy.startDate, QDate(2026, 1, 1));
        QCOMPARE(tenancy.endDate, std::nullopt);
        QCOMPARE(tenancy.agreedRentMinorUnits, qint64(1500000));
        QCOMPARE(tenancy.state, TenancyState::active);
        QCOMPARE(tenancyFromRow(withColumn(row, "end_date", "\"2026-06-30\"")).endDate,
                 std::optional<QDate>(QDate(2026, 6, 30)));
    }

    void tenancyColumnRules_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("agreed rent with a decimal point") << "agreed_rent_minor_units"
                                                          << "1500000.0"
                                                          << "type";
        QTest::newRow("state by name only") << "state"
                                            << "\"Active\""
                                            << "argument";
        QTest::newRow("state null") << "state"
                                    << "null"
                                    << "type";
        QTest::newRow("due day fractional") << "due_day"
                                            << "5.5"
                                            << "type";
        QTest::newRow("due day missing") << "due_day"
                                         << ""
                                         << "ok";
        QTest::newRow("deposit null") << "deposit_minor_units"
                                      << "null"
                                      << "ok";
        QTest::newRow("updated_at must parse") << "updated_at"
                                               << "\"not a date\""
                                               << "format";
        QTest::newRow("planned move-out must parse") << "planned_move_out_date"
                                                     << "\"2026-02-31\""
                                                     << "format";
        QTest::newRow("planned move-out missing") << "planned_move_out_date"
                                                  << ""
                                                  << "ok";
    }
    void tenancyColumnRules()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const ordered_json row = withColumn(json(kTenancyRow), column.toStdString(), value);
        QCOMPARE(outcomeKind([&] { tenancyFromRow(row); }), expected);
    }

    void tenancyWriteObjects()
    {
        QCOMPARE(dumped(tenancyToStartRow("u1", "n1", QDate(2026, 3, 5), 1500000, std::nullopt)),
                 QStringLiteral(R"({"unit_id":"u1","tenant_id":"n1","start_date":"2026-03-05",)"
                                R"("agreed_rent_minor_units":1500000,"state":"active"})"));
        QCOMPARE(dumped(tenancyToStartRow("u1", "n1", QDate(2026, 3, 5), 1500000, 7)),
                 QStringLiteral(R"({"unit_id":"u1","tenant_id":"n1","start_date":"2026-03-05",)"
                                R"("agreed_rent_minor_units":1500000,"state":"active","due_day":7})"));
        QCOMPARE(dumped(tenancyToEndRow(QDate(2026, 12, 31))),
                 QStringLiteral(R"({"end_date":"2026-12-31","state":"ended"})"));
    }

    void oneBadTenancyFailsTheList()
    {
        ordered_json rows = ordered_json::array({json(kTenancyRow), json(kTenancyRow)});
        QCOMPARE(mapRows(rows, tenancyFromRow).size(), 2);
        rows[1]["state"] = "terminated";
        QCOMPARE(outcomeOf([&] { mapRows(rows, tenancyFromRow); }),
                 QStringLiteral("argument: Column \"state\": Invalid TenancyState value: terminated"));
    }
};

QTEST_GUILESS_MAIN(TestPortfolioMappers)
#include "test_portfolio_mappers.moc"
