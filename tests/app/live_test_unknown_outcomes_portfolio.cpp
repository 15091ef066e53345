// The dialogs of the portfolio and utility pages whose write's answer is lost, each through each
// fault of the line (the table's walk: unknown_outcome_bench.h); then the workspace page, whose
// creation's answer is lost: the gate's check finds the workspace when the landlord comes back,
// and pressed again the page opens that one workspace.

#include "unknown_outcome_bench.h"

#include "core/widgets/app_dropdown.h"
#include "core/widgets/app_text_field.h"
#include "features/auth/presentation/auth_gate.h"
#include "features/auth/presentation/create_workspace_screen.h"
#include "features/properties/presentation/properties_screen.h"
#include "features/properties/presentation/property_form_dialog.h"
#include "features/tenants/presentation/tenant_form_dialog.h"
#include "features/tenants/presentation/tenants_screen.h"
#include "features/units/presentation/tenancy_details_dialog.h"
#include "features/units/presentation/tenancy_form_dialog.h"
#include "features/units/presentation/unit_form_dialog.h"
#include "features/units/presentation/units_screen.h"
#include "features/utilities/presentation/meter_reading_queue_screen.h"
#include "features/utilities/presentation/unit_utilities_screen.h"
#include "features/utilities/presentation/utility_charge_form_dialog.h"
#include "features/utilities/presentation/utility_config_form_dialog.h"
#include "production/supabase/repositories/supabase_auth_repository.h"
#include "production/supabase/repositories/supabase_workspace_repository.h"

#include <algorithm>

namespace {

using namespace UnknownOutcomes;
using B = Bench;

// The bills of this month of the target's unit (its seed billed last month).
const QString kNewBills = QStringLiteral("select count(*) from public.utility_charges where unit_id = :'unit' and "
                                         "period_start >= date_trunc('month', public.business_today())");

QuickMeterReadingScreen* fillQuickReading(B& b)
{
    auto* page = b.awaitTop<QuickMeterReadingScreen>();
    page->readingField()->setText(QStringLiteral("1300"));
    return page;
}

void pressSave(Route* route)
{
    qobject_cast<QuickMeterReadingScreen*>(route)->saveButton()->click();
}

bool utilitiesPageShowsTheNewBill(B& b, const Target&)
{
    const auto* page = b.loadedPage<UnitUtilitiesScreen>();
    return page && page->chargesFor(UtilityType::electricity).size() == 2;
}

const Rows& rows()
{
    static const Rows table{
        // The portfolio pages.
        {QStringLiteral("property"),
         {"POST /rest/v1/properties",
          {},
          [](B& b, const Target& target) -> Route* {
              b.pushLoaded(std::make_unique<PropertiesScreen>())->addButton()->click();
              auto* dialog = b.topDialog<PropertyFormDialog>();
              dialog->nameField()->setText(target.tag);
              return dialog;
          },
          [](Route* r) { qobject_cast<PropertyFormDialog*>(r)->submitButton()->click(); },
          &B::formError,
          QStringLiteral("select count(*) from public.properties where workspace_id = :'ws' and name = :'tag'"),
          [](B& b, const Target& target) {
              const auto* page = b.loadedPage<PropertiesScreen>();
              return page && std::count_if(page->properties().begin(), page->properties().end(),
                                           [&](const Property& p) { return p.name == target.tag; }) == 1;
          }}},
        {QStringLiteral("property, edited"),
         {"PATCH /rest/v1/properties",
          {},
          [](B& b, const Target& target) -> Route* {
              auto* page = b.pushLoaded(std::make_unique<PropertiesScreen>());
              for (const Property& property : page->properties()) {
                  if (property.id == target.tenancy.propertyId)
                      startOnce<&PropertiesScreen::editProperty>(*page, property);
              }
              auto* dialog = b.awaitTop<PropertyFormDialog>();
              dialog->nameField()->setText(target.tag);
              return dialog;
          },
          [](Route* r) { qobject_cast<PropertyFormDialog*>(r)->submitButton()->click(); },
          &B::formError,
          QStringLiteral("select count(*) from public.properties where id = (select property_id from public.units "
                         "where id = :'unit') and name = :'tag'"),
          [](B& b, const Target& target) {
              const auto* page = b.loadedPage<PropertiesScreen>();
              return page && std::any_of(page->properties().begin(), page->properties().end(), [&](const Property& p) {
                         return p.id == target.tenancy.propertyId && p.name == target.tag;
                     });
          }}},
        {QStringLiteral("unit"),
         {"POST /rest/v1/units",
          {},
          [](B& b, const Target& target) -> Route* {
              b.pushLoaded(std::make_unique<UnitsScreen>())->addButton()->click();
              auto* dialog = b.topDialog<UnitFormDialog>();
              dialog->propertyBox()->setCurrentId(target.tenancy.propertyId);
              dialog->labelField()->setText(target.tag);
              dialog->rentField()->setText(QStringLiteral("9000"));
              return dialog;
          },
          [](Route* r) { qobject_cast<UnitFormDialog*>(r)->submit(); },
          &B::formError,
          QStringLiteral("select count(*) from public.units where workspace_id = :'ws' and label = :'tag'"),
          [](B& b, const Target& target) {
              const auto* page = b.loadedPage<UnitsScreen>();
              return page && std::count_if(page->units().begin(), page->units().end(),
                                           [&](const RentalUnit& u) { return u.label == target.tag; }) == 1;
          }}},
        {QStringLiteral("unit, edited"),
         {"PATCH /rest/v1/units",
          {},
          [](B& b, const Target& target) -> Route* {
              auto* page = b.pushLoaded(std::make_unique<UnitsScreen>());
              for (const RentalUnit& unit : page->units()) {
                  if (unit.id == target.tenancy.unitId)
                      startOnce<&UnitsScreen::editUnit>(*page, unit);
              }
              auto* dialog = b.awaitTop<UnitFormDialog>();
              dialog->labelField()->setText(target.tag);
              return dialog;
          },
          [](Route* r) { qobject_cast<UnitFormDialog*>(r)->submit(); },
          &B::formError,
          QStringLiteral("select count(*) from public.units where id = :'unit' and label = :'tag'"),
          [](B& b, const Target& target) {
              const auto* page = b.loadedPage<UnitsScreen>();
              return page && std::any_of(page->units().begin(), page->units().end(), [&](const RentalUnit& u) {
                         return u.id == target.tenancy.unitId && u.label == target.tag;
                     });
          }}},
        {QStringLiteral("tenant"),
         {"POST /rest/v1/tenants",
          {},
          [](B& b, const Target& target) -> Route* {
              b.pushLoaded(std::make_unique<TenantsScreen>())->addButton()->click();
              auto* dialog = b.topDialog<TenantFormDialog>();
              dialog->nameField()->setText(target.tag);
              return dialog;
          },
          [](Route* r) { qobject_cast<TenantFormDialog*>(r)->submitButton()->click(); },
          &B::formError,
          QStringLiteral("select count(*) from public.tenants where workspace_id = :'ws' and full_name = :'tag'"),
          [](B& b, const Target& target) {
              const auto* page = b.loadedPage<TenantsScreen>();
              return page && std::count_if(page->tenants().begin(), page->tenants().end(),
                                           [&](const Tenant& tenant) { return tenant.fullName == target.tag; }) == 1;
          }}},
        {QStringLiteral("tenant, edited"),
         {"PATCH /rest/v1/tenants",
          {},
          [](B& b, const Target& target) -> Route* {
              auto* page = b.pushLoaded(std::make_unique<TenantsScreen>());
              for (const Tenant& tenant : page->tenants()) {
                  if (tenant.id == target.tenancy.tenantId)
                      startOnce<&TenantsScreen::editTenant>(*page, tenant);
              }
              auto* dialog = b.awaitTop<TenantFormDialog>();
              dialog->nameField()->setText(target.tag);
              return dialog;
          },
          [](Route* r) { qobject_cast<TenantFormDialog*>(r)->submitButton()->click(); },
          &B::formError,
          QStringLiteral("select count(*) from public.tenants t join public.tenancies tn on tn.tenant_id = t.id "
                         "where tn.id = :'tenancy' and t.full_name = :'tag'"),
          [](B& b, const Target& target) {
              const auto* page = b.loadedPage<TenantsScreen>();
              return page && std::any_of(page->tenants().begin(), page->tenants().end(), [&](const Tenant& tenant) {
                         return tenant.id == target.tenancy.tenantId && tenant.fullName == target.tag;
                     });
          }}},
        {QStringLiteral("tenancy, started"),
         {"POST /rest/v1/tenancies",
          [](B& b, Target& target) {
              // A vacant unit, and a tenant without a tenancy to start on it.
              target.seeded = LedgerSeed::addVacantUnit(b.workspaceId());
              target.tenant = awaitTask(
                  SupabaseTenantRepository(b.client()).createTenant(target.tag, std::nullopt, b.workspaceId()));
          },
          [](B& b, const Target& target) -> Route* {
              auto* page = b.pushLoaded(std::make_unique<UnitsScreen>());
              for (const RentalUnit& unit : page->units()) {
                  if (unit.id == target.seeded)
                      startOnce<&UnitsScreen::tapUnit>(*page, unit);
              }
              auto* dialog = b.awaitTop<TenancyFormDialog>();
              dialog->tenantBox()->setCurrentId(target.tenant.id);
              dialog->rentField()->setText(QStringLiteral("9000"));
              return dialog;
          },
          [](Route* r) { qobject_cast<TenancyFormDialog*>(r)->submit(); }, &B::formError,
          QStringLiteral("select count(*) from public.tenancies where unit_id = :'seeded'"),
          [](B& b, const Target& target) {
              const auto* page = b.loadedPage<UnitsScreen>();
              return page && std::any_of(page->units().begin(), page->units().end(), [&](const RentalUnit& u) {
                         return u.id == target.seeded && u.activeTenancyId.has_value();
                     });
          }}},
        {QStringLiteral("tenancy, ended"),
         {"PATCH /rest/v1/tenancies",
          {},
          [](B& b, const Target& target) -> Route* {
              auto* page = b.pushLoaded(std::make_unique<UnitsScreen>());
              for (const RentalUnit& unit : page->units()) {
                  if (unit.id == target.tenancy.unitId)
                      startOnce<&UnitsScreen::tapUnit>(*page, unit);
              }
              auto* dialog = b.awaitTop<TenancyDetailsDialog>();
              dialog->setConfirming(true);
              return dialog;
          },
          [](Route* r) { qobject_cast<TenancyDetailsDialog*>(r)->confirmEnd(); },
          &B::formError,
          QStringLiteral("select count(*) from public.tenancies where id = :'tenancy' and state = 'ended'"),
          [](B& b, const Target& target) {
              const auto* page = b.loadedPage<UnitsScreen>();
              return page && std::any_of(page->units().begin(), page->units().end(), [&](const RentalUnit& u) {
                         return u.id == target.tenancy.unitId && !u.activeTenancyId;
                     });
          }}},

        // Utilities: a unit's settings, its bills, and the quick readings of the unit's utilities
        // page, the units page and the meter-reading queue.
        {QStringLiteral("utility configuration"),
         {"POST /rest/v1/utility_configs",
          {},
          [](B& b, const Target& target) -> Route* {
              auto* page = b.pushLoaded(std::make_unique<UnitUtilitiesScreen>(b.unitOf(target)));
              startOnce<&UnitUtilitiesScreen::setUpOrEditConfig>(*page, UtilityType::water);
              auto* dialog = b.awaitTop<UtilityConfigFormDialog>();
              dialog->rateField()->setText(QStringLiteral("12"));
              return dialog;
          },
          [](Route* r) { qobject_cast<UtilityConfigFormDialog*>(r)->submitButton()->click(); },
          &B::formError,
          QStringLiteral("select count(*) from public.utility_configs where unit_id = :'unit' "
                         "and utility_type = 'water'"),
          [](B& b, const Target&) {
              const auto* page = b.loadedPage<UnitUtilitiesScreen>();
              return page && page->configFor(UtilityType::water).has_value();
          }}},
        {QStringLiteral("utility configuration, changed"),
         {"PATCH /rest/v1/utility_configs", [](B& b, Target& target) { b.seedMeter(target); },
          [](B& b, const Target& target) -> Route* {
              auto* page = b.pushLoaded(std::make_unique<UnitUtilitiesScreen>(b.unitOf(target)));
              startOnce<&UnitUtilitiesScreen::setUpOrEditConfig>(*page, UtilityType::electricity);
              auto* dialog = b.awaitTop<UtilityConfigFormDialog>();
              dialog->meterNumberField()->setText(QStringLiteral("M-8"));
              return dialog;
          },
          [](Route* r) { qobject_cast<UtilityConfigFormDialog*>(r)->submitButton()->click(); }, &B::formError,
          QStringLiteral("select count(*) from public.utility_configs where unit_id = :'unit' "
                         "and meter_number = 'M-8'"),
          [](B& b, const Target&) {
              const auto* page = b.loadedPage<UnitUtilitiesScreen>();
              const auto config = page ? page->configFor(UtilityType::electricity) : std::nullopt;
              return config && config->meterNumber == QStringLiteral("M-8");
          }}},
        {QStringLiteral("utility bill"),
         {"rpc/create_utility_charge", [](B& b, Target& target) { b.seedMeter(target); },
          [](B& b, const Target& target) -> Route* {
              auto* page = b.pushLoaded(std::make_unique<UnitUtilitiesScreen>(b.unitOf(target)));
              startOnce<&UnitUtilitiesScreen::addBill>(*page, UtilityType::electricity);
              auto* dialog = b.awaitTop<UtilityChargeFormDialog>();
              dialog->currentReadingField()->setText(QStringLiteral("1300"));
              return dialog;
          },
          [](Route* r) { qobject_cast<UtilityChargeFormDialog*>(r)->submitButton()->click(); }, &B::formError,
          kNewBills, &utilitiesPageShowsTheNewBill}},
        {QStringLiteral("quick meter reading"),
         {"rpc/create_utility_charge", [](B& b, Target& target) { b.seedMeter(target); },
          [](B& b, const Target& target) -> Route* {
              auto* page = b.pushLoaded(std::make_unique<UnitUtilitiesScreen>(b.unitOf(target)));
              startOnce<&UnitUtilitiesScreen::startQuickReading>(*page, UtilityType::electricity);
              return fillQuickReading(b);
          },
          &pressSave, &B::formError, kNewBills, &utilitiesPageShowsTheNewBill}},
        {QStringLiteral("quick meter reading, units page"),
         {"rpc/create_utility_charge", [](B& b, Target& target) { b.seedMeter(target); },
          [](B& b, const Target& target) -> Route* {
              auto* page = b.pushLoaded(std::make_unique<UnitsScreen>());
              startOnce<&UnitsScreen::startMeterReading>(*page, b.unitOf(target));
              return fillQuickReading(b);
          },
          &pressSave, &B::formError, kNewBills,
          [](B& b, const Target& target) {
              // The unit's next reading finds the period billed.
              auto* page = b.loadedPage<UnitsScreen>();
              if (!page)
                  return false;
              if (B::notice(b, page) == QStringLiteral("This period is already billed."))
                  return true;
              for (const RentalUnit& unit : page->units()) {
                  if (unit.id == target.tenancy.unitId)
                      startOnce<&UnitsScreen::startMeterReading>(*page, unit);
              }
              return false;
          }}},
        {QStringLiteral("meter-reading queue"),
         {"rpc/create_utility_charge", [](B& b, Target& target) { b.seedMeter(target); },
          [](B& b, const Target& target) -> Route* {
              auto* page = b.pushLoaded(std::make_unique<MeterReadingQueueScreen>());
              for (QWidget* row : page->findChildren<QWidget*>(QStringLiteral("queueRow"))) {
                  if (row->property("unitId").toString() == target.tenancy.unitId)
                      row->findChild<AppButton*>(QStringLiteral("rowAction"))->click();
              }
              return fillQuickReading(b);
          },
          &pressSave, &B::formError, kNewBills,
          [](B& b, const Target& target) {
              const auto* page = b.loadedPage<MeterReadingQueueScreen>();
              return page && std::any_of(page->entries().begin(), page->entries().end(), [&](const auto& entry) {
                         return entry.unit.id == target.tenancy.unitId && entry.status == MeterReadingStatus::complete;
                     });
          }}},
    };
    return table;
}

} // namespace

class LiveTestUnknownOutcomesPortfolio : public QObject {
    Q_OBJECT

    Bench m_bench;

private Q_SLOTS:
    void initTestCase() { m_bench.start(QStringLiteral("unknown-outcomes-portfolio")); }
    void cleanupTestCase() { m_bench.stop(); }
    void cleanup() { m_bench.cleanup(); }

    void aWriteWhoseOutcomeIsUnknownIsShownOnce_data() { Bench::addRows(rows()); }
    void aWriteWhoseOutcomeIsUnknownIsShownOnce() { m_bench.runRow(rows()); }

    // The back end gives a user one workspace, so a creation whose answer was lost is found by the
    // gate's check when the landlord comes back, and pressed again it opens that workspace.
    void aWorkspaceWhoseAnswerIsLostIsOpenedOnce_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("pressedAgain");
        using F = FaultProxy::AnswerFault;
        QTest::newRow("dropped, resend refused, checked again") << int(F::dropThenLineDown) << false;
        QTest::newRow("dropped, resend refused, pressed again") << int(F::dropThenLineDown) << true;
        QTest::newRow("cut, checked again") << int(F::cut) << false;
        QTest::newRow("504, pressed again") << int(F::gatewayTimeout) << true;
    }

    void aWorkspaceWhoseAnswerIsLostIsOpenedOnce()
    {
        QFETCH(int, fault);
        QFETCH(bool, pressedAgain);
        FaultProxy& proxy = m_bench.proxy();
        QString email;
        const std::shared_ptr<SupabaseClient> newcomer =
            LiveSignIn::newUserClient(QStringLiteral("unknown-workspace"), &email, proxy.url());
        SupabaseAuthRepository auth(*newcomer);
        SupabaseWorkspaceRepository workspaces(*newcomer);
        std::optional<Workspace> created;
        auto page =
            std::make_unique<CreateWorkspaceScreen>(workspaces, auth, [&created](const Workspace& w) { created = w; });
        QPointer<CreateWorkspaceScreen> shown = page.get();
        m_bench.navigator()->push<bool>(std::move(page));
        shown->nameField()->setText(QStringLiteral("Lost Answer Estates"));

        proxy.faultAnswers("rpc/bootstrap_workspace", 1, FaultProxy::AnswerFault(fault));
        shown->submitButton()->click();
        QVERIFY(waitUntil([&] { return !shown->isBusy() && !shown->serverError().isEmpty(); }));
        QCOMPARE(shown->serverError(), answerLost());
        QVERIFY(!created);
        const QString memberships = QStringLiteral("select count(*) from public.workspace_members m join auth.users u "
                                                   "on u.id = m.profile_id where u.email = :'email'");
        QCOMPARE(LedgerSeed::sqlValue(memberships, {{QStringLiteral("email"), email}}), QStringLiteral("1"));
        const QString booked = LedgerSeed::sqlValue(
            QStringLiteral("select m.workspace_id from public.workspace_members m join auth.users u on u.id = "
                           "m.profile_id where u.email = :'email'"),
            {{QStringLiteral("email"), email}});
        QVERIFY(waitUntil([&] { return !proxy.isLineDown(); }));

        if (pressedAgain) {
            shown->submitButton()->click();
            QVERIFY(waitUntil([&] { return created.has_value(); }));
            QCOMPARE(created->id, booked);
        } else {
            // Back another time (a sign-in, a start of the program), the gate's check finds the
            // workspace and opens the shell.
            AuthGateServices services;
            services.initialize = []() -> QCoro::Task<void> { co_return; };
            services.makeAuthRepository = [newcomer] { return std::make_unique<SupabaseAuthRepository>(*newcomer); };
            services.makeWorkspaceRepository = [newcomer] {
                return std::make_unique<SupabaseWorkspaceRepository>(*newcomer);
            };
            auto gate = std::make_unique<AuthGate>(std::move(services));
            AuthGate* checking = gate.get();
            m_bench.navigator()->push<bool>(std::move(gate));
            QVERIFY(waitUntil([&] { return checking->phase() == AuthGate::Phase::ready; }));
        }
        m_bench.closeEverything();
        QCOMPARE(LedgerSeed::sqlValue(memberships, {{QStringLiteral("email"), email}}), QStringLiteral("1"));
    }
};

QTEST_MAIN(LiveTestUnknownOutcomesPortfolio)
#include "live_test_unknown_outcomes_portfolio.moc"
