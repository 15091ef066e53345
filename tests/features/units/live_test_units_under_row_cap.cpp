// The units page against a back end that answers at most 7 rows a read: its counts and rows are
// those of the whole portfolio, not of the first answer.
#include "app/ulmora_app.h"
#include "core/widgets/stat_tile.h"
#include "core/widgets/virtual_row_list.h"
#include "features/units/presentation/units_screen.h"
#include "features/units/presentation/units_summary_strip.h"
#include "support/capped_service.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"

#include <QTest>

namespace {

// Milliseconds, and an upper bound only: the wait that uses it ends as soon as the status matches.
constexpr int kTimeout = 30000;

// Joins each caption to its value, as in "Total=23", so one list comparison checks the labels, the
// numbers and the order of the tiles.
QStringList stripValues(UnitsScreen* page)
{
    QStringList out;
    for (StatTile* tile : page->summaryStrip()->tiles())
        out << tile->caption() + QLatin1Char('=') + tile->value();
    return out;
}

} // namespace

class TestUnitsUnderRowCap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countsTheWholePortfolio()
    {
        // Declared before the app so that it is destroyed after it. The cap of 7 is below both 9
        // and 23, so the let units and the full list each overflow a single answer; 23 rows take
        // four reads (7 + 7 + 7 + 2).
        CappedService service(7);
        LiveSignIn::startShared(service.url());
        const QString workspace =
            LiveSignIn::sharedOwner(QStringLiteral("units.cap"), QStringLiteral("Capped Rentals")).workspaceId;
        // 23 units over 3 properties; 9 of them let.
        LiveClient::runSql(QStringLiteral(R"sql(
            insert into public.properties (workspace_id, name)
              select :'workspace', 'Block ' || p from generate_series(1, 3) p;
            insert into public.units (workspace_id, property_id, label, monthly_rent_minor_units)
              select :'workspace', (select id from public.properties where workspace_id = :'workspace'
                                     order by name offset (u % 3) limit 1), 'U' || u, 1000000 + u * 100
              from generate_series(1, 23) u;
            insert into public.tenants (workspace_id, full_name)
              select :'workspace', 'Tenant ' || t from generate_series(1, 9) t;
            insert into public.tenancies (workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units, due_day)
              select :'workspace', u.id, t.id, current_date - 40, 1000000, 5
              from (select id, row_number() over (order by label) n from public.units where workspace_id = :'workspace') u
              join (select id, row_number() over (order by full_name) n from public.tenants where workspace_id = :'workspace') t
                on t.n = u.n;
        )sql"),
                           {{QStringLiteral("workspace"), workspace}});

        UlmoraApp app;
        app.resize(1200, 900);
        app.show();
        auto* page = new UnitsScreen;
        app.setHome(page);
        // Runs the event loop while the page loads; a timeout fails the test here, before
        // half-loaded values are compared.
        QTRY_COMPARE_WITH_TIMEOUT(page->status(), UnitsScreen::LoadStatus::loaded, kTimeout);
        // The seed pairs tenants and units by row number, so 9 tenants match 9 different units,
        // leaving 23 - 9 = 14 vacant.
        QCOMPARE(stripValues(page),
                 (QStringList{QStringLiteral("Total=23"), QStringLiteral("Occupied=9"), QStringLiteral("Vacant=14")}));
        // Checked apart from the tiles, since correct totals would not show that the list got past
        // its first 7 rows.
        QCOMPARE(page->unitsList()->findChild<VirtualRowList*>()->count(), 23);
    }
};

QTEST_MAIN(TestUnitsUnderRowCap)
#include "live_test_units_under_row_cap.moc"
