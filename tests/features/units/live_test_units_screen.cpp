// The units page against the local back end: each test signs a new owner in on the shared client
// and seeds the workspace through the repositories as that owner.

#include "app/navigation/app_destination.h"
#include "app/navigation/shell_navigation_intent.h"
#include "app/ulmora_app.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_dropdown.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/error_state_card.h"
#include "core/widgets/stat_tile.h"
#include "features/rent/presentation/move_out_settlement_screen.h"
#include "features/security_deposits/presentation/unit_security_deposit_screen.h"
#include "features/tenants/presentation/tenant_form_dialog.h"
#include "features/units/presentation/tenancy_details_dialog.h"
#include "features/units/presentation/tenancy_form_dialog.h"
#include "features/units/presentation/unit_form_dialog.h"
#include "features/units/presentation/unit_row.h"
#include "features/units/presentation/units_screen.h"
#include "features/units/presentation/units_summary_strip.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "features/utilities/presentation/quick_meter_reading_screen.h"
#include "features/utilities/presentation/unit_utilities_screen.h"
#include "platform/clock/clock.h"
#include "platform/supabase/supabase_client.h"
#include "platform/ui/confirm_dialog.h"
#include "platform/ui/navigator.h"
#include "platform/ui/popup_menu_button.h"
#include "platform/ui/snack_bar_host.h"
#include "platform/ui/task_scope.h"
#include "platform/ui/window_layers.h"
#include "production/supabase/repositories/supabase_property_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_security_deposit_repository.h"
#include "production/supabase/repositories/supabase_tenancy_repository.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"
#include "production/supabase/repositories/supabase_unit_repository.h"
#include "production/supabase/repositories/supabase_utility_charge_repository.h"
#include "production/supabase/repositories/supabase_utility_config_repository.h"
#include "production/supabase/supabase_initializer.h"
#include "production/utility_billing_rules.h"
#include "support/await_task.h"
#include "support/live_sign_in.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

constexpr int kTimeout = 20000;

struct Window {
    UlmoraApp app;
    UnitsScreen* page = nullptr;
    Window()
    {
        app.resize(1200, 900);
        app.show();
    }
    void open()
    {
        page = new UnitsScreen;
        app.setHome(page);
    }
    // Opens the page and waits for its load; the page, or none when it did not load.
    UnitsScreen* openLoaded()
    {
        open();
        const bool loaded =
            QTest::qWaitFor([this] { return page->status() == UnitsScreen::LoadStatus::loaded; }, kTimeout);
        return loaded ? page : nullptr;
    }
    Navigator* navigator() const { return app.navigator(); }
    template <class T>
    T* top() const
    {
        return qobject_cast<T*>(navigator()->topRoute());
    }
};

// The owner's portfolio, written through the repositories on the shared client.
struct Seed {
    LiveSignIn::Owner owner;
    QString workspaceId;
    SupabasePropertyRepository properties{SupabaseInitializer::client()};
    SupabaseUnitRepository units{SupabaseInitializer::client()};
    SupabaseTenantRepository tenants{SupabaseInitializer::client()};
    SupabaseTenancyRepository tenancies{SupabaseInitializer::client()};

    explicit Seed(const QString& tag)
        : owner(LiveSignIn::sharedOwner(tag))
        , workspaceId(owner.workspaceId)
    {
    }
    QString property(const QString& name)
    {
        return awaitTask(properties.createProperty(name, PropertyType::residential, std::nullopt, workspaceId)).id;
    }
    QString unit(const QString& propertyId, const QString& label, qint64 rent)
    {
        return awaitTask(units.createUnit(label, rent, propertyId, workspaceId)).id;
    }
    QString tenant(const QString& name) { return awaitTask(tenants.createTenant(name, std::nullopt, workspaceId)).id; }
    QString occupy(const QString& unitId, const QString& tenantId)
    {
        return awaitTask(tenancies.startTenancy(unitId, tenantId, Clock::today().addMonths(-2), 1200000, std::nullopt,
                                                workspaceId))
            .id;
    }
};

QList<UnitRow*> rows(UnitsScreen* page)
{
    return page->unitsList() ? page->unitsList()->findChildren<UnitRow*>() : QList<UnitRow*>{};
}

QStringList labels(UnitsScreen* page)
{
    QStringList out;
    for (UnitRow* row : rows(page)) {
        out << row->unit().label;
    }
    return out;
}

UnitRow* rowOf(UnitsScreen* page, const QString& label)
{
    for (UnitRow* row : rows(page)) {
        if (row->unit().label == label) {
            return row;
        }
    }
    return nullptr;
}

QStringList stripValues(UnitsScreen* page)
{
    QStringList out;
    for (StatTile* tile : page->summaryStrip()->tiles()) {
        out << tile->caption() + QLatin1Char('=') + tile->value();
    }
    return out;
}

void clickRow(UnitRow* row)
{
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
}

AppButton* button(QWidget* parent, const char* name)
{
    return parent->findChild<AppButton*>(QString::fromLatin1(name));
}

// Runs an entry of the row's menu.
void runMenu(UnitRow* row, const char* entry)
{
    row->menuButton()->findChild<QAction*>(QString::fromLatin1(entry))->trigger();
}

// Once the page has loaded, the tenancy dialog of the occupied unit `label`.
TenancyDetailsDialog* openTenancyOf(Window& w, const QString& label)
{
    if (!QTest::qWaitFor([&] { return w.page->status() == UnitsScreen::LoadStatus::loaded; }, kTimeout))
        return nullptr;
    clickRow(rowOf(w.page, label));
    (void)QTest::qWaitFor([&] { return w.top<TenancyDetailsDialog>() != nullptr; }, kTimeout);
    return w.top<TenancyDetailsDialog>();
}

// Clicks the row of the vacant unit `label`: the dialog that starts a tenancy of it, or none.
TenancyFormDialog* startTenancyOf(Window& w, const QString& label)
{
    clickRow(rowOf(w.page, label));
    return w.top<TenancyFormDialog>();
}

// "End tenancy", then "End tenancy" again on the move-out date the dialog starts with (today).
void endOnTheInitialDate(TenancyDetailsDialog* details)
{
    button(details, "endTenancyButton")->click();
    button(details, "confirmEndButton")->click();
}

// The first day of the month `monthsBack` months before this one.
QDate monthStart(int monthsBack)
{
    const QDate today = Clock::today();
    return QDate(today.year(), today.month(), 1).addMonths(-monthsBack);
}

} // namespace

class TestUnitsScreenLive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        ShellNavigationIntent::unitsPropertyFilter().set(std::nullopt);
        ShellNavigationIntent::destination().set(std::nullopt);
    }

    void listsNarrowsAndSearches()
    {
        Seed seed(QStringLiteral("units-list"));
        const QString lakeview = seed.property(QStringLiteral("Lakeview"));
        const QString palm = seed.property(QStringLiteral("Palm Court"));
        const QString u101 = seed.unit(lakeview, QStringLiteral("101"), 12000);
        seed.unit(lakeview, QStringLiteral("102"), 9500);
        seed.unit(palm, QStringLiteral("Shop 4"), 30000);
        seed.occupy(u101, seed.tenant(QStringLiteral("Zara Khan")));

        Window w;
        UnitsScreen* page = w.openLoaded();
        QVERIFY(page);
        QVERIFY(page->addButton()->isVisible());
        QCOMPARE(labels(page), (QStringList{QStringLiteral("Shop 4"), QStringLiteral("102"), QStringLiteral("101")}));
        QCOMPARE(stripValues(page),
                 (QStringList{QStringLiteral("Total=3"), QStringLiteral("Occupied=1"), QStringLiteral("Vacant=2")}));
        QVERIFY(!page->propertyChip()->isVisible());
        UnitRow* occupied = rowOf(page, QStringLiteral("101"));
        QCOMPARE(occupied->detailText()->text(), QStringLiteral("Lakeview • Zara Khan"));
        QCOMPARE(occupied->rentText()->text(), QStringLiteral("₹12,000/mo"));
        QCOMPARE(occupied->badge()->status(), AppStatus::occupied);
        QCOMPARE(rowOf(page, QStringLiteral("Shop 4"))->detailText()->text(),
                 QStringLiteral("Palm Court • No active tenancy"));
        QCOMPARE(rowOf(page, QStringLiteral("Shop 4"))->badge()->text(), QStringLiteral("VACANT"));

        page->statusChip(UnitsScreen::StatusFilter::occupied)->click();
        QCOMPARE(labels(page), QStringList{QStringLiteral("101")});
        QVERIFY(page->statusChip(UnitsScreen::StatusFilter::occupied)->isSelected());
        QVERIFY(!page->statusChip(UnitsScreen::StatusFilter::all)->isSelected());
        page->statusChip(UnitsScreen::StatusFilter::vacant)->click();
        QCOMPARE(labels(page), (QStringList{QStringLiteral("Shop 4"), QStringLiteral("102")}));
        QCOMPARE(stripValues(page).first(), QStringLiteral("Total=3"));

        page->statusChip(UnitsScreen::StatusFilter::all)->click();
        page->searchField()->setText(QStringLiteral("  LAKE "));
        QCOMPARE(labels(page), (QStringList{QStringLiteral("102"), QStringLiteral("101")}));
        page->searchField()->setText(QStringLiteral("shop"));
        QCOMPARE(labels(page), QStringList{QStringLiteral("Shop 4")});
        page->searchField()->setText(QStringLiteral("zara"));
        QVERIFY(rows(page).isEmpty());
        auto* empty = qobject_cast<AppEmptyState*>(page->unitsList());
        QVERIFY(empty);
        QCOMPARE(empty->message(), QStringLiteral("No units match your filters."));
        QCOMPARE(stripValues(page).first(), QStringLiteral("Total=3"));
    }

    void aPropertyFilterListsOnlyItsUnitsUntilCleared()
    {
        Seed seed(QStringLiteral("units-filter"));
        const QString lakeview = seed.property(QStringLiteral("Lakeview"));
        const QString palm = seed.property(QStringLiteral("Palm Court"));
        seed.unit(lakeview, QStringLiteral("101"), 12000);
        seed.unit(palm, QStringLiteral("Shop 4"), 30000);

        ShellNavigationIntent::unitsPropertyFilter().set(palm);
        Window w;
        w.open();
        UnitsScreen* page = w.page;
        QCOMPARE(ShellNavigationIntent::unitsPropertyFilter().value(), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(page->status(), UnitsScreen::LoadStatus::loaded, kTimeout);
        QCOMPARE(labels(page), QStringList{QStringLiteral("Shop 4")});
        QVERIFY(page->propertyChip()->isVisible());
        QCOMPARE(page->propertyChipText()->text(), QStringLiteral("Property: Palm Court"));
        QCOMPARE(rowOf(page, QStringLiteral("Shop 4"))->detailText()->text(), QStringLiteral("No active tenancy"));
        QCOMPARE(stripValues(page).first(), QStringLiteral("Total=1"));

        // "Add Unit" offers the filtered property only.
        page->addButton()->click();
        auto* dialog = w.top<UnitFormDialog>();
        QVERIFY(dialog);
        QVERIFY(!dialog->propertyBox());
        QCOMPARE(dialog->selectedPropertyId(), std::optional<QString>(palm));
        dialog->dismiss();
        QTRY_VERIFY(!w.top<UnitFormDialog>());

        page->findChild<QToolButton*>(QStringLiteral("propertyFilterClear"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(labels(page).size(), 2, kTimeout);
        QCOMPARE(page->status(), UnitsScreen::LoadStatus::loaded);
        QVERIFY(!page->propertyChip()->isVisible());
        QCOMPARE(rowOf(page, QStringLiteral("101"))->detailText()->text(),
                 QStringLiteral("Lakeview • No active tenancy"));
        QCOMPARE(stripValues(page).first(), QStringLiteral("Total=2"));
    }

    void emptyStates()
    {
        Seed seed(QStringLiteral("units-empty"));
        Window w;
        QVERIFY(w.openLoaded());
        QVERIFY(w.page->noPropertiesCard()->isVisible());
        QVERIFY(!w.page->addButton()->isVisible());
        button(w.page->noPropertiesCard(), "goToPropertiesButton")->click();
        QCOMPARE(ShellNavigationIntent::destination().value(),
                 std::optional<AppDestinationId>(AppDestinationId::properties));
        ShellNavigationIntent::destination().set(std::nullopt);

        const QString bare = seed.property(QStringLiteral("Hill View"));
        ShellNavigationIntent::unitsPropertyFilter().set(bare);
        QVERIFY(w.openLoaded());
        QVERIFY(w.page->emptyUnitsCard()->isVisible());
        QCOMPARE(w.page->emptyUnitsText()->text(), QStringLiteral("Hill View has no units yet."));
        QVERIFY(w.page->addButton()->isVisible());
    }

    void addEditAndArchiveChangeTheListInPlace()
    {
        Seed seed(QStringLiteral("units-edit"));
        const QString lakeview = seed.property(QStringLiteral("Lakeview"));
        const QString u101 = seed.unit(lakeview, QStringLiteral("101"), 12000);
        seed.unit(lakeview, QStringLiteral("102"), 9500);
        seed.occupy(u101, seed.tenant(QStringLiteral("Zara Khan")));
        Window w;
        UnitsScreen* page = w.openLoaded();
        QVERIFY(page);

        page->addButton()->click();
        auto* add = w.top<UnitFormDialog>();
        QVERIFY(add);
        QCOMPARE(add->selectedPropertyId(), std::optional<QString>(lakeview)); // the one property
        add->labelField()->setText(QStringLiteral("103"));
        add->rentField()->setText(QStringLiteral("8000"));
        button(add, "submitButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(
            labels(page), (QStringList{QStringLiteral("102"), QStringLiteral("101"), QStringLiteral("103")}), kTimeout);
        QCOMPARE(stripValues(page),
                 (QStringList{QStringLiteral("Total=3"), QStringLiteral("Occupied=1"), QStringLiteral("Vacant=2")}));

        page->editUnit(rowOf(page, QStringLiteral("102"))->unit());
        auto* edit = w.top<UnitFormDialog>();
        QVERIFY(edit && edit->isEdit());
        edit->labelField()->setText(QStringLiteral("102B"));
        button(edit, "submitButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(labels(page),
                                  (QStringList{QStringLiteral("102B"), QStringLiteral("101"), QStringLiteral("103")}),
                                  kTimeout);

        // An occupied unit is refused without a question.
        page->archiveUnit(rowOf(page, QStringLiteral("101"))->unit());
        QCOMPARE(w.app.layers()->snackBars()->currentText(),
                 QStringLiteral("This unit has an active tenancy. End it before archiving."));
        QVERIFY(!w.top<ConfirmDialog>());

        page->archiveUnit(rowOf(page, QStringLiteral("103"))->unit());
        auto* confirm = w.top<ConfirmDialog>();
        QVERIFY(confirm);
        QCOMPARE(confirm->title(), QStringLiteral("Archive this unit?"));
        QCOMPARE(confirm->text(),
                 QStringLiteral("\"103\" will be removed from your active list. Nothing is deleted — it "
                                "can be reviewed later."));
        confirm->closeWith(true);
        QTRY_COMPARE_WITH_TIMEOUT(labels(page), (QStringList{QStringLiteral("102B"), QStringLiteral("101")}), kTimeout);
        QCOMPARE(stripValues(page),
                 (QStringList{QStringLiteral("Total=2"), QStringLiteral("Occupied=1"), QStringLiteral("Vacant=1")}));
    }

    // The page listed the unit vacant; another window of the landlord let it since. The back end
    // refuses to archive it, and the page says so in its own sentence and keeps the unit.
    void archivingAUnitLetFromAnotherWindowIsRefused()
    {
        Seed seed(QStringLiteral("units-archive-let"));
        const QString lakeview = seed.property(QStringLiteral("Lakeview"));
        const QString u201 = seed.unit(lakeview, QStringLiteral("201"), 12000);
        const QString tenant = seed.tenant(QStringLiteral("Mira Das"));
        Window w;
        w.app.layers()->snackBars()->setAutoHideMs(60000);
        UnitsScreen* page = w.openLoaded();
        QVERIFY(page);
        QCOMPARE(rowOf(page, QStringLiteral("201"))->unit().occupancy, UnitOccupancyStatus::vacant);

        const std::unique_ptr<SupabaseClient> otherWindow = LiveSignIn::clientOf(seed.owner.email);
        SupabaseTenancyRepository otherTenancies(*otherWindow);
        awaitTask(otherTenancies.startTenancy(u201, tenant, Clock::today().addMonths(-1), 1200000, std::nullopt,
                                              seed.workspaceId));

        page->archiveUnit(rowOf(page, QStringLiteral("201"))->unit());
        auto* confirm = w.top<ConfirmDialog>();
        QVERIFY(confirm);
        confirm->closeWith(true);
        QTRY_COMPARE_WITH_TIMEOUT(w.app.layers()->snackBars()->currentText(),
                                  QStringLiteral("This unit has an active tenancy. End it before archiving."),
                                  kTimeout);
        QCOMPARE(labels(page), QStringList{QStringLiteral("201")});
        QList<QString> listed;
        for (const RentalUnit& unit : awaitTask(seed.units.getUnits(seed.workspaceId)))
            listed.append(unit.id);
        QCOMPARE(listed, QList<QString>{u201});
    }

    void tappingStartsAndEndsATenancy()
    {
        Seed seed(QStringLiteral("units-tenancy"));
        const QString lakeview = seed.property(QStringLiteral("Lakeview"));
        seed.unit(lakeview, QStringLiteral("101"), 12000);
        seed.tenant(QStringLiteral("Zara Khan"));
        Window w;
        UnitsScreen* page = w.openLoaded();
        QVERIFY(page);

        auto* start = startTenancyOf(w, QStringLiteral("101"));
        QVERIFY(start);
        QCOMPARE(start->tenantBox()->entryCount(), 1);
        start->tenantBox()->comboBox()->setCurrentIndex(0);
        start->dueDayField()->setText(QStringLiteral("5"));
        button(start, "submitButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(page, QStringLiteral("101")) &&
                                     rowOf(page, QStringLiteral("101"))->unit().occupancy ==
                                         UnitOccupancyStatus::occupied,
                                 kTimeout);
        QCOMPARE(rowOf(page, QStringLiteral("101"))->detailText()->text(), QStringLiteral("Lakeview • Zara Khan"));

        clickRow(rowOf(page, QStringLiteral("101")));
        QTRY_VERIFY_WITH_TIMEOUT(w.top<TenancyDetailsDialog>(), kTimeout);
        auto* details = w.top<TenancyDetailsDialog>();
        QCOMPARE(details->findChild<QLabel*>(QStringLiteral("tenancyTenantName"))->text(), QStringLiteral("Zara Khan"));
        button(details, "endTenancyButton")->click();
        QCOMPARE(details->moveOutField()->firstDate(), Clock::today());
        button(details, "confirmEndButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(page, QStringLiteral("101")) &&
                                     rowOf(page, QStringLiteral("101"))->unit().occupancy ==
                                         UnitOccupancyStatus::vacant,
                                 kTimeout);
        QCOMPARE(stripValues(page),
                 (QStringList{QStringLiteral("Total=1"), QStringLiteral("Occupied=0"), QStringLiteral("Vacant=1")}));
    }

    // The second click of a double click on an occupied unit, while the tenancy is still being read,
    // does nothing: one "Current tenancy" dialog opens, and once it is closed no other follows.
    void aDoubleClickOnAnOccupiedUnitOpensOneTenancyDialog()
    {
        Seed seed(QStringLiteral("units-double-click"));
        const QString unit = seed.unit(seed.property(QStringLiteral("Lakeview")), QStringLiteral("101"), 12000);
        seed.occupy(unit, seed.tenant(QStringLiteral("Zara Khan")));
        Window w;
        QVERIFY(w.openLoaded());
        QTRY_COMPARE_WITH_TIMEOUT(TaskScope::liveTaskCount(), 0, kTimeout);

        clickRow(rowOf(w.page, QStringLiteral("101")));
        clickRow(rowOf(w.page, QStringLiteral("101")));
        QTRY_VERIFY_WITH_TIMEOUT(w.top<TenancyDetailsDialog>(), kTimeout);
        w.top<TenancyDetailsDialog>()->dismiss();
        QTRY_COMPARE_WITH_TIMEOUT(TaskScope::liveTaskCount(), 0, kTimeout);
        QCOMPARE(w.navigator()->topRoute(), static_cast<Route*>(w.page));
    }

    // Money still owed alone is no reason to settle: the plain end ends the tenancy.
    void endingATenancyThatOnlyOwesRentEndsIt()
    {
        Seed seed(QStringLiteral("units-end-owed"));
        const QString unit = seed.unit(seed.property(QStringLiteral("Lakeview")), QStringLiteral("101"), 15000);
        const QString tenancyId = seed.occupy(unit, seed.tenant(QStringLiteral("Zara Khan")));
        SupabaseRentChargeRepository rent{SupabaseInitializer::client()};
        awaitTask(rent.createRentCharge(seed.workspaceId, tenancyId, 1200000, monthStart(1)));
        Window w;
        w.open();
        UnitsScreen* page = w.page;
        TenancyDetailsDialog* details = openTenancyOf(w, QStringLiteral("101"));
        QVERIFY(details);
        // The tenancy's agreed rent, not the unit's listed ₹15,000.
        QCOMPARE(details->findChild<QLabel*>(QStringLiteral("tenancyAgreedRent"))->text(),
                 QStringLiteral("₹12,000/mo"));
        endOnTheInitialDate(details);
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(page, QStringLiteral("101")) &&
                                     rowOf(page, QStringLiteral("101"))->unit().occupancy ==
                                         UnitOccupancyStatus::vacant,
                                 kTimeout);
        const std::optional<Tenancy> ended = awaitTask(seed.tenancies.getTenancy(tenancyId));
        QCOMPARE(ended->state, TenancyState::ended);
        QCOMPARE(ended->endDate, std::optional<QDate>(Clock::today()));
    }

    // A tenancy that holds a deposit is not ended plainly: the dialog says what is held and leads to
    // the move-out settlement of that tenancy, which ends it and settles the deposit.
    void endingATenancyWithADepositLeadsToItsSettlement()
    {
        Seed seed(QStringLiteral("units-end-settle"));
        const QString unit = seed.unit(seed.property(QStringLiteral("Lakeview")), QStringLiteral("101"), 15000);
        const QString tenant = seed.tenant(QStringLiteral("Zara Khan"));
        const QString tenancyId = seed.occupy(unit, tenant);
        SupabaseSecurityDepositRepository deposits{SupabaseInitializer::client()};
        const SecurityDeposit deposit = awaitTask(deposits.createDeposit(seed.workspaceId, unit, tenancyId, 500000));
        awaitTask(deposits.addTransaction(seed.workspaceId, deposit.id, SecurityDepositTransactionType::received,
                                          500000, Clock::today().addMonths(-2), std::nullopt));
        Window w;
        w.open();
        UnitsScreen* page = w.page;
        TenancyDetailsDialog* details = openTenancyOf(w, QStringLiteral("101"));
        QVERIFY(details);
        endOnTheInitialDate(details);
        QTRY_COMPARE_WITH_TIMEOUT(details->mode(), TenancyDetailsDialog::Mode::settle, kTimeout);
        QCOMPARE(details->findChild<QLabel*>(QStringLiteral("moneyToSettleLabel"))->text(),
                 QStringLiteral("Security deposit held"));
        QCOMPARE(details->findChild<QLabel*>(QStringLiteral("moneyToSettleAmount"))->text(), QStringLiteral("₹5,000"));
        // Nothing was ended.
        QCOMPARE(awaitTask(seed.tenancies.getTenancy(tenancyId))->state, TenancyState::active);

        button(details, "openSettlementButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(w.top<MoveOutSettlementScreen>(), kTimeout);
        auto* settlement = w.top<MoveOutSettlementScreen>();
        QCOMPARE(settlement->workspaceId(), seed.workspaceId);
        QCOMPARE(settlement->tenant().id, tenant);
        QCOMPARE(settlement->tenant().activeTenancyId, std::optional<QString>(tenancyId));
        QCOMPARE(settlement->tenant().unitId, std::optional<QString>(unit));
        QTRY_COMPARE_WITH_TIMEOUT(settlement->status(), MoveOutSettlementScreen::LoadStatus::loaded, kTimeout);
        QCOMPARE(settlement->figures()->depositBalance, 500000);
        button(settlement, "confirmSettlementButton")->click();
        ConfirmDialog* confirm = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((confirm = w.top<ConfirmDialog>()) != nullptr, kTimeout);
        confirm->closeWith(true);
        QTRY_VERIFY_WITH_TIMEOUT(settlement->settlement().has_value(), kTimeout);
        button(settlement, "doneButton")->click();

        QTRY_VERIFY_WITH_TIMEOUT(rowOf(page, QStringLiteral("101")) &&
                                     rowOf(page, QStringLiteral("101"))->unit().occupancy ==
                                         UnitOccupancyStatus::vacant,
                                 kTimeout);
        QCOMPARE(awaitTask(seed.tenancies.getTenancy(tenancyId))->state, TenancyState::ended);
        QCOMPARE(awaitTask(deposits.getDeposit(seed.workspaceId, tenancyId))->state, SecurityDepositState::settled);
    }

    void aTenantAddedInACancelledDialogIsOfferedAgain()
    {
        Seed seed(QStringLiteral("units-inline"));
        seed.unit(seed.property(QStringLiteral("Lakeview")), QStringLiteral("101"), 12000);
        Window w;
        UnitsScreen* page = w.openLoaded();
        QVERIFY(page);
        auto* start = startTenancyOf(w, QStringLiteral("101"));
        QVERIFY(start);
        QCOMPARE(start->tenantBox()->entryCount(), 0);
        start->addTenantButton()->click();
        auto* form = w.top<TenantFormDialog>();
        QVERIFY(form);
        form->nameField()->setText(QStringLiteral("Meera Iyer"));
        form->phoneField()->setText(QStringLiteral("98450 12345"));
        form->submitButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(start->tenantBox()->entryCount(), 1, kTimeout);
        QCOMPARE(w.top<TenancyFormDialog>(), start);
        QCOMPARE(page->tenants().size(), 1);
        QCOMPARE(page->tenants().first().phone, std::optional<QString>(QStringLiteral("98450 12345")));
        QCOMPARE(start->selectedTenantId(), std::optional<QString>(page->tenants().first().id));
        start->dismiss();
        QTRY_VERIFY(!w.top<TenancyFormDialog>());
        // The row's action ends once it has taken the dialog's answer; a press before that is ignored.
        QTRY_COMPARE(TaskScope::liveTaskCount(), 0);

        auto* again = startTenancyOf(w, QStringLiteral("101"));
        QVERIFY(again);
        QCOMPARE(again->tenantBox()->entryCount(), 1);
        QCOMPARE(again->tenantBox()->entryLabel(0), QStringLiteral("Meera Iyer"));
        // The tenant is stored in the workspace.
        SupabaseTenantRepository tenants(SupabaseInitializer::client());
        QCOMPARE(awaitTask(tenants.getTenants(seed.workspaceId)).size(), 1);
    }

    void theMenuOpensTheUnitsPages()
    {
        Seed seed(QStringLiteral("units-menu"));
        const QString unitId = seed.unit(seed.property(QStringLiteral("Lakeview")), QStringLiteral("101"), 12000);
        const QString tenancyId = seed.occupy(unitId, seed.tenant(QStringLiteral("Zara Khan")));
        Window w;
        UnitsScreen* page = w.openLoaded();
        QVERIFY(page);

        runMenu(rowOf(page, QStringLiteral("101")), "unitUtilities");
        auto* utilities = w.top<UnitUtilitiesScreen>();
        QVERIFY(utilities);
        QCOMPARE(utilities->unit().id, unitId);
        QTRY_COMPARE_WITH_TIMEOUT(utilities->loadStatus(), UnitUtilitiesScreen::LoadStatus::loaded, kTimeout);
        utilities->dismiss();
        QTRY_COMPARE(w.navigator()->topRoute(), static_cast<Route*>(page));

        runMenu(rowOf(page, QStringLiteral("101")), "unitSecurityDeposit");
        auto* deposit = w.top<UnitSecurityDepositScreen>();
        QVERIFY(deposit);
        QTRY_COMPARE_WITH_TIMEOUT(deposit->status(), UnitSecurityDepositScreen::LoadStatus::loaded, kTimeout);
        QCOMPARE(deposit->selectedTenancyId(), std::optional<QString>(tenancyId));
        deposit->dismiss();
        QTRY_COMPARE(w.navigator()->topRoute(), static_cast<Route*>(page));
        // The units page is as it was.
        QCOMPARE(labels(page), QStringList{QStringLiteral("101")});
    }

    void aMeterReadingIsBilledToTheActiveTenancy()
    {
        Seed seed(QStringLiteral("units-reading"));
        const QString unitId = seed.unit(seed.property(QStringLiteral("Lakeview")), QStringLiteral("101"), 12000);
        const QString tenancyId = seed.occupy(unitId, seed.tenant(QStringLiteral("Zara Khan")));
        SupabaseUtilityConfigRepository configs(SupabaseInitializer::client());
        SupabaseUtilityChargeRepository charges(SupabaseInitializer::client());
        awaitTask(configs.createConfig(seed.workspaceId, unitId, UtilityType::electricity, UtilityBillingMode::metered,
                                       QStringLiteral("M-1"), qint64(850), qint64(5000), std::nullopt));
        awaitTask(charges.createCharge(seed.workspaceId, unitId, tenancyId, UtilityType::electricity,
                                       UtilityBillingMode::metered, monthStart(1),
                                       utilityBillingPeriodEnd(monthStart(1)), qint64(1000000), qint64(1200500),
                                       qint64(850), qint64(5000), 175425));
        Window w;
        UnitsScreen* page = w.openLoaded();
        QVERIFY(page);

        runMenu(rowOf(page, QStringLiteral("101")), "unitMeterReading");
        QTRY_VERIFY_WITH_TIMEOUT(w.top<QuickMeterReadingScreen>(), kTimeout);
        auto* quick = w.top<QuickMeterReadingScreen>();
        QCOMPARE(quick->previousReadingText(), QStringLiteral("1200.5"));
        quick->readingField()->setText(QStringLiteral("1350"));
        quick->saveButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.navigator()->topRoute(), static_cast<Route*>(page), kTimeout);
        const QList<UtilityCharge> stored =
            awaitTask(charges.getCharges(seed.workspaceId, unitId, UtilityType::electricity));
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.first().periodStart, monthStart(0));
        QCOMPARE(stored.first().tenancyId, std::optional<QString>(tenancyId));
        QCOMPARE(stored.first().totalAmountMinorUnits, qint64(132075));
        QCOMPARE(stored.first().currentReadingMilliUnits, std::optional<qint64>(1350000));

        // This month is billed now: a second reading only says so.
        runMenu(rowOf(page, QStringLiteral("101")), "unitMeterReading");
        QTRY_COMPARE_WITH_TIMEOUT(w.app.layers()->snackBars()->currentText(),
                                  QStringLiteral("This period is already billed."), kTimeout);
        QCOMPARE(w.navigator()->topRoute(), static_cast<Route*>(page));
    }

    void meterReadingNeedsMeteredElectricity()
    {
        Seed seed(QStringLiteral("units-meter"));
        const QString unitId = seed.unit(seed.property(QStringLiteral("Lakeview")), QStringLiteral("101"), 12000);
        SupabaseUtilityConfigRepository configs(SupabaseInitializer::client());
        awaitTask(configs.createConfig(seed.workspaceId, unitId, UtilityType::water, UtilityBillingMode::metered,
                                       QStringLiteral("W-1"), 1500, std::nullopt, std::nullopt));
        awaitTask(configs.createConfig(seed.workspaceId, unitId, UtilityType::electricity, UtilityBillingMode::fixed,
                                       std::nullopt, std::nullopt, 50000, std::nullopt));
        Window w;
        UnitsScreen* page = w.openLoaded();
        QVERIFY(page);
        page->startMeterReading(rowOf(page, QStringLiteral("101"))->unit());
        QTRY_COMPARE_WITH_TIMEOUT(w.app.layers()->snackBars()->currentText(),
                                  QStringLiteral("Set up metered electricity billing for this unit first."), kTimeout);
        auto* action = w.app.layers()->snackBars()->findChild<QPushButton*>(QStringLiteral("snackBarAction"));
        QVERIFY(action && action->isVisible());
        QCOMPARE(action->text(), QStringLiteral("Utilities"));
        action->click();
        auto* utilities = w.top<UnitUtilitiesScreen>();
        QVERIFY(utilities);
        QCOMPARE(utilities->unit().id, unitId);
        QTRY_COMPARE_WITH_TIMEOUT(utilities->loadStatus(), UnitUtilitiesScreen::LoadStatus::loaded, kTimeout);
    }
};

QTEST_MAIN(TestUnitsScreenLive)
#include "live_test_units_screen.moc"
