// The long list pages on a back end that answers at most 7 rows a request show the same rows, in
// the same order, as the same reads from a service without a cap, when the user walks the whole
// list; and the rows in view after a search are the ones that match it.
#include "app/ulmora_app.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/virtual_row_list.h"
#include "features/rent/presentation/rent_screen.h"
#include "features/rent/presentation/widgets/rent_tenancy_row.h"
#include "features/tenants/presentation/tenant_row.h"
#include "features/tenants/presentation/tenants_screen.h"
#include "features/units/presentation/unit_row.h"
#include "features/units/presentation/units_screen.h"
#include "platform/supabase/supabase_client.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"
#include "production/supabase/repositories/supabase_unit_repository.h"
#include "support/await_task.h"
#include "support/capped_service.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"

#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Seeds one workspace, then compares the rows that the tenant, unit and rent pages show with rows
// read straight from the repositories through a second service that has no cap. Each test builds
// its expected list first, opens a fresh app on a single page, waits for the load and walks the
// page's virtual list. The tests share the workspace id and the uncapped client, both set in
// initTestCase, and add no rows of their own.
constexpr int kTimeout = 60000;

// 40 units over 3 properties; 30 tenants, the first 27 of them in a unit.
const char* kSeed = R"sql(
insert into public.properties (workspace_id, name, location)
  select :'workspace', 'Block ' || p, 'Street ' || p from generate_series(1, 3) p;
insert into public.units (workspace_id, property_id, label, monthly_rent_minor_units)
  select :'workspace', (select id from public.properties where workspace_id = :'workspace'
                         order by name offset (u % 3) limit 1), 'U' || u, 1000000 + u * 100
  from generate_series(1, 40) u;
insert into public.tenants (workspace_id, full_name, phone)
  select :'workspace', 'Tenant ' || t, '98' || lpad(t::text, 8, '0') from generate_series(1, 30) t;
insert into public.tenancies (workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units, due_day)
  select :'workspace', u.id, t.id, current_date - 40, 1000000, 5
  from (select id, row_number() over (order by label) n from public.units where workspace_id = :'workspace') u
  join (select id, row_number() over (order by full_name) n from public.tenants where workspace_id = :'workspace') t
    on t.n = u.n and t.n <= 27;
)sql";

// What each row of `list` shows, read row by row while the list is scrolled through from the top.
QStringList walk(VirtualRowList* list, const std::function<QString(QWidget*)>& textOf)
{
    // The text is taken before the next scroll, so no row widget has to outlive its turn. The
    // count is read again on each pass, so rows added while scrolling are walked too. A row that
    // can't be made ends the walk early, and the short result then fails the caller's comparison.
    QStringList texts;
    for (int index = 0; index < list->count(); ++index) {
        QWidget* row = list->scrollToRow(index);
        if (!row) {
            qWarning("Row %d was not made", index);
            return texts;
        }
        texts.append(textOf(row));
    }
    return texts;
}

QString tenantName(QWidget* row)
{
    // The lookup goes by object name, so a rename in the row widget has to be made here as well.
    return row->findChild<ElidedLabel*>(QStringLiteral("tenantName"))->text();
}

QString unitLabel(QWidget* row)
{
    return row->findChild<ElidedLabel*>(QStringLiteral("unitRowLabel"))->text();
}

QString rentName(QWidget* row)
{
    // The cast is unchecked: this reader is only for a list whose rows are all RentTenancyRow.
    return static_cast<RentTenancyRow*>(row)->nameText();
}

// Shows `page` as the home of `app`, 1280 pixels wide, and waits until `loaded(page)`.
template <typename Screen, typename Loaded>
void openPage(UlmoraApp& app, Screen* page, Loaded loaded)
{
    app.resize(1280, 800);
    app.show();
    app.setHome(page);
    // The macro keeps the event loop running while it polls, so replies from the service can
    // arrive and move the page to its loaded state.
    QTRY_VERIFY_WITH_TIMEOUT(loaded(*page), kTimeout);
}

} // namespace

// Qt Test runs initTestCase before the other slots and skips them if it fails.
class LiveTestListPagesUnderTheCap : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<CappedService> m_capped;
    std::unique_ptr<CappedService> m_uncapped;
    // Declared after m_uncapped, so it is destroyed before the service whose URL it was made with.
    std::unique_ptr<SupabaseClient> m_uncappedClient;
    QString m_workspace;

private Q_SLOTS:
    void initTestCase()
    {
        m_capped = std::make_unique<CappedService>(7);
        LiveSignIn::startShared(m_capped->url());
        const LiveSignIn::Owner owner =
            LiveSignIn::sharedOwner(QStringLiteral("lists.cap"), QStringLiteral("Long Lists"));
        m_workspace = owner.workspaceId;
        // Tenancies pair units and tenants by their rank in text order, not by number: Tenant 1,
        // 10 to 19, 2, 20 to 29, 3, 30, 4, 5 and 6 make up the 27, which leaves 7, 8 and 9 without
        // a unit.
        LiveClient::runSql(QString::fromLatin1(kSeed), {{QStringLiteral("workspace"), m_workspace}});

        m_uncapped = std::make_unique<CappedService>(0);
        // Signing in as the same owner makes both services answer for the same workspace.
        m_uncappedClient = LiveSignIn::clientOf(owner.email, m_uncapped->url());
    }

    void tenants()
    {
        SupabaseTenantRepository repository(*m_uncappedClient);
        QStringList expected;
        for (const Tenant& tenant : awaitTask(repository.getTenants(m_workspace)))
            expected.append(tenant.fullName);
        // Proves the reference read is whole before anything is compared with it. At 7 rows a
        // request, 30 tenants take five requests, the last bringing 2.
        QCOMPARE(expected.size(), 30);

        UlmoraApp app;
        auto* page = new TenantsScreen;
        openPage(app, page, [](const TenantsScreen& p) { return p.status() == TenantsScreen::LoadStatus::loaded; });
        auto* list = page->list()->findChild<VirtualRowList*>();
        QVERIFY(list);
        QCOMPARE(walk(list, tenantName), expected);

        page->searchField()->lineEdit()->setText(QStringLiteral("tenant 2"));
        // Looked up again so that the test doesn't rely on the search keeping the same list
        // widget.
        list = page->list()->findChild<VirtualRowList*>();
        QVERIFY(list);
        // This filter is case-sensitive while the typed text is lower case, so the page's search
        // has to ignore case. Tenant 2 and Tenant 20 to 29 match, 11 rows, which is still more
        // than one capped answer.
        const QStringList matching = expected.filter(QStringLiteral("Tenant 2"));
        QCOMPARE(walk(list, tenantName), matching);
    }

    void units()
    {
        SupabaseUnitRepository repository(*m_uncappedClient);
        QStringList expected;
        for (const RentalUnit& unit : awaitTask(repository.getUnits(m_workspace)))
            expected.append(unit.label);
        QCOMPARE(expected.size(), 40);

        UlmoraApp app;
        auto* page = new UnitsScreen;
        openPage(app, page, [](const UnitsScreen& p) { return p.status() == UnitsScreen::LoadStatus::loaded; });
        auto* list = page->unitsList()->findChild<VirtualRowList*>();
        QVERIFY(list);
        QCOMPARE(walk(list, unitLabel), expected);
    }

    void rentOverview()
    {
        SupabaseTenantRepository repository(*m_uncappedClient);
        QStringList expected;
        for (const Tenant& tenant : awaitTask(repository.getTenants(m_workspace))) {
            // Drops the 3 tenants without a tenancy.
            if (tenant.activeTenancyId)
                expected.append(tenant.fullName);
        }
        QCOMPARE(expected.size(), 27);

        UlmoraApp app;
        auto* page = new RentScreen;
        openPage(app, page, [](const RentScreen& p) { return p.loadStatus() == RentScreen::LoadStatus::loaded; });
        auto* list = page->findChild<VirtualRowList*>(QStringLiteral("rentRows"));
        QVERIFY(list);
        QStringList shown = walk(list, rentName);
        QStringList ordered = shown;
        // The repository's order need not be the rent page's, so sorted copies are compared for
        // content, which also catches a repeated or lost name. The unsorted list is kept for the
        // order check below.
        ordered.sort();
        expected.sort();
        QCOMPARE(ordered, expected);
        QStringList pageOrder;
        for (const TenancyRentBreakdown& breakdown : page->filtered())
            pageOrder.append(breakdown.tenant.fullName);
        QCOMPARE(shown, pageOrder);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included here.
QTEST_MAIN(LiveTestListPagesUnderTheCap)
#include "live_test_list_pages_under_the_cap.moc"
