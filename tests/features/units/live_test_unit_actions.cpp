// What the units page's action classes tell it, against the local back end: each opens its dialog
// over a page of the window, and says through its signal what became of the list once the dialog
// has written, and nothing when it was cancelled or there is no workspace yet.

#include "core/widgets/app_button.h"
#include "core/widgets/app_dropdown.h"
#include "core/widgets/app_text_field.h"
#include "features/units/presentation/tenancy_form_dialog.h"
#include "features/units/presentation/unit_actions.h"
#include "features/units/presentation/unit_form_dialog.h"
#include "features/units/presentation/unit_tenancy_actions.h"
#include "platform/ui/page.h"
#include "production/supabase/repositories/supabase_property_repository.h"
#include "production/supabase/repositories/supabase_tenancy_repository.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"
#include "production/supabase/repositories/supabase_unit_repository.h"
#include "production/supabase/supabase_initializer.h"
#include "support/await_task.h"
#include "support/live_sign_in.h"
#include "support/page_test_window.h"

#include <QPushButton>
#include <QTest>

namespace {

constexpr int kTimeout = 20000;

AppButton* button(QWidget* parent, const char* name)
{
    return parent->findChild<AppButton*>(QString::fromLatin1(name));
}

} // namespace

class LiveTestUnitActions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_owner = LiveSignIn::sharedOwner(QStringLiteral("unit-actions"));
        SupabasePropertyRepository properties(SupabaseInitializer::client());
        m_property = awaitTask(
            properties.createProperty(QStringLiteral("Lakeview"), PropertyType::residential, std::nullopt, ws()));
    }

    void cleanup()
    {
        if (m_window)
            closeEverything(*m_window);
        m_window.reset();
    }

    void addingTellsOfTheStoredUnitAndCancellingOfNothing()
    {
        Page* page = openPage();
        auto& actions = *new UnitActions(*page, page);
        QList<RentalUnit> added;
        int mayHaveChanged = 0;
        connect(&actions, &UnitActions::unitAdded, this, [&](const RentalUnit& unit) { added.append(unit); });
        connect(&actions, &UnitActions::unitsMayHaveChanged, this, [&] { ++mayHaveChanged; });

        actions.addUnit(ws(), {m_property}, m_property);
        auto* dialog = topRouteAs<UnitFormDialog>(*m_window);
        QVERIFY(dialog);
        QCOMPARE(dialog->selectedPropertyId(), std::optional<QString>(m_property.id));
        dialog->labelField()->setText(QStringLiteral("A-7"));
        dialog->rentField()->setText(QStringLiteral("8000"));
        button(dialog, "submitButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(added.size(), 1, kTimeout);
        const RentalUnit unit = added.first();
        QCOMPARE(unit.label, QStringLiteral("A-7"));
        QCOMPARE(unit.monthlyRent, 8000);
        SupabaseUnitRepository units(SupabaseInitializer::client());
        const std::optional<RentalUnit> stored = awaitTask(units.getUnit(unit.id));
        QVERIFY(stored);
        QCOMPARE(stored->propertyId, m_property.id);

        actions.addUnit(ws(), {m_property}, m_property);
        dialog = topRouteAs<UnitFormDialog>(*m_window);
        QVERIFY(dialog);
        dialog->dismiss();
        QTRY_VERIFY_WITH_TIMEOUT(!topRouteAs<UnitFormDialog>(*m_window), kTimeout);
        QVERIFY(WorkWaits::waitUntil(WorkWaits::noWorkLeft));
        QCOMPARE(added.size(), 1);
        QCOMPARE(mayHaveChanged, 0);
    }

    void withoutAWorkspaceNothingOpens()
    {
        Page* page = openPage();
        auto& unitActions = *new UnitActions(*page, page);
        auto& tenancyActions = *new UnitTenancyActions(*page, page);
        RentalUnit vacant;
        vacant.id = QStringLiteral("00000000-0000-0000-0000-000000000001");
        unitActions.addUnit(std::nullopt, {m_property}, m_property);
        unitActions.startMeterReading(std::nullopt, vacant);
        tenancyActions.tapUnit(std::nullopt, vacant, std::make_shared<QList<Tenant>>());
        QCoreApplication::processEvents();
        QCOMPARE(m_window->navigator()->topRoute(), static_cast<Route*>(page));
    }

    // The tenant added in the dialog joins the page's list, which the dialog was opened with; the
    // started tenancy is told once.
    void startingATenancyTellsThePageOnce()
    {
        SupabaseUnitRepository units(SupabaseInitializer::client());
        const RentalUnit unit = awaitTask(units.createUnit(QStringLiteral("B-2"), 9000, m_property.id, ws()));
        Page* page = openPage();
        auto& actions = *new UnitTenancyActions(*page, page);
        int changed = 0;
        connect(&actions, &UnitTenancyActions::tenanciesChanged, this, [&] { ++changed; });
        // Stands in for the tenant dialog: adds the tenant through the callback it is given.
        const NewTenantDialogOpener tenantDialog = TenancyFormDialog::newTenantDialog();
        TenancyFormDialog::newTenantDialog() = [](QWidget*,
                                                  NewTenantSubmit submit) -> QCoro::Task<std::optional<Tenant>> {
            Tenant created = co_await submit(QStringLiteral("Ravi Menon"), std::nullopt);
            co_return created;
        };
        const auto tenants = std::make_shared<QList<Tenant>>();

        actions.tapUnit(ws(), unit, tenants);
        auto* dialog = topRouteAs<TenancyFormDialog>(*m_window);
        QVERIFY(dialog);
        QCOMPARE(dialog->tenantBox()->entryCount(), 0);
        dialog->addTenantButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(tenants->size(), 1, kTimeout);
        const Tenant added = tenants->first();
        QCOMPARE(added.fullName, QStringLiteral("Ravi Menon"));
        QTRY_COMPARE_WITH_TIMEOUT(dialog->tenantBox()->currentId(), std::optional<QString>(added.id), kTimeout);
        button(dialog, "submitButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(changed, 1, kTimeout);
        SupabaseTenancyRepository tenancies(SupabaseInitializer::client());
        const std::optional<RentalUnit> occupied = awaitTask(units.getUnit(unit.id));
        QVERIFY(occupied && occupied->activeTenancyId);
        QCOMPARE(awaitTask(tenancies.getTenancy(*occupied->activeTenancyId))->tenantId, added.id);
        QVERIFY(WorkWaits::waitUntil(WorkWaits::noWorkLeft));
        QCOMPARE(changed, 1);
        TenancyFormDialog::newTenantDialog() = tenantDialog;
    }

private:
    QString ws() const { return m_owner.workspaceId; }

    Page* openPage()
    {
        m_window = pageTestWindow();
        return pushLoaded(*m_window, std::make_unique<Page>());
    }

    LiveSignIn::Owner m_owner;
    Property m_property;
    std::unique_ptr<WindowLayers> m_window;
};

QTEST_MAIN(LiveTestUnitActions)
#include "live_test_unit_actions.moc"
