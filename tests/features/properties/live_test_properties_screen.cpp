// The properties page against the local back end: each test signs a new owner in on the shared
// client and seeds the workspace's rows as the database superuser.

#include "app/navigation/shell_navigation_intent.h"
#include "app/ulmora_app.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/empty_action_card.h"
#include "core/widgets/linear_progress.h"
#include "core/widgets/segmented_control.h"
#include "core/widgets/stat_tile.h"
#include "features/properties/presentation/properties_screen.h"
#include "features/properties/presentation/properties_summary_strip.h"
#include "features/properties/presentation/property_card.h"
#include "features/properties/presentation/property_form_dialog.h"
#include "platform/clock/clock.h"
#include "platform/supabase/supabase_client.h"
#include "platform/ui/confirm_dialog.h"
#include "platform/ui/navigator.h"
#include "platform/ui/popup_menu_button.h"
#include "platform/ui/snack_bar_host.h"
#include "platform/ui/window_layers.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_tenancy_repository.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"
#include "production/supabase/supabase_initializer.h"
#include "support/await_task.h"
#include "support/ledger_seed.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

constexpr int kLoadTimeout = 20000;

struct Window {
    UlmoraApp app;
    PropertiesScreen* page = new PropertiesScreen;
    Window()
    {
        app.setHome(page);
        app.resize(1300, 900);
        app.show();
    }
    Navigator* navigator() const { return app.navigator(); }
};

QString addProperty(const QString& workspaceId, const QString& name, const QString& type, const QString& location)
{
    const QString id = LedgerSeed::unknownId();
    LiveClient::runSql(QStringLiteral("insert into public.properties (id, workspace_id, name, type, location) "
                                      "values (:'id', :'ws', :'name', :'type', nullif(:'location', ''));\n"),
                       {{QStringLiteral("id"), id},
                        {QStringLiteral("ws"), workspaceId},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("type"), type},
                        {QStringLiteral("location"), location}});
    return id;
}

QList<PropertyCard*> cards(PropertiesScreen* page)
{
    return page->grid() ? page->grid()->findChildren<PropertyCard*>() : QList<PropertyCard*>{};
}

QStringList cardNames(PropertiesScreen* page)
{
    QStringList names;
    for (PropertyCard* card : cards(page)) {
        names << card->property().name;
    }
    return names;
}

PropertyCard* cardOf(PropertiesScreen* page, const QString& name)
{
    for (PropertyCard* card : cards(page)) {
        if (card->property().name == name) {
            return card;
        }
    }
    return nullptr;
}

QString textOf(QWidget* card, const char* objectName)
{
    auto* label = card->findChild<QLabel*>(QString::fromLatin1(objectName));
    return label ? label->text() : QStringLiteral("(none)");
}

QStringList stripValues(PropertiesScreen* page)
{
    QStringList values;
    for (StatTile* tile : page->summaryStrip()->tiles()) {
        values << tile->caption() + QLatin1Char('=') + tile->value();
    }
    return values;
}

void search(PropertiesScreen* page, const QString& text)
{
    page->searchField()->lineEdit()->clear();
    QTest::keyClicks(page->searchField()->lineEdit(), text);
}

void triggerMenu(PropertyCard* card, const char* item)
{
    card->menuButton()->findChild<QAction*>(QString::fromLatin1(item))->trigger();
}

template <class T>
T* topRoute(const Window& window)
{
    return qobject_cast<T*>(window.navigator()->topRoute());
}

} // namespace

class LiveTestPropertiesScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        ShellNavigationIntent::destination().set(std::nullopt);
        ShellNavigationIntent::unitsPropertyFilter().set(std::nullopt);
    }

    void firstPropertyAddedFromTheEmptyPortfolio()
    {
        LiveSignIn::sharedOwner(QStringLiteral("props-empty"));
        Window window;
        QTRY_COMPARE_WITH_TIMEOUT(window.page->status(), PropertiesScreen::LoadStatus::loaded, kLoadTimeout);
        QVERIFY(window.page->emptyPortfolio()->isVisible());
        QVERIFY(window.page->addButton()->isVisible());

        window.page->emptyPortfolio()->button()->click();
        auto* dialog = topRoute<PropertyFormDialog>(window);
        QVERIFY(dialog);
        QTest::keyClicks(dialog->nameField()->lineEdit(), QStringLiteral("  Lake View "));
        QTest::keyClicks(dialog->locationField()->lineEdit(), QStringLiteral(" Pune "));
        dialog->submitButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(cardNames(window.page), QStringList{QStringLiteral("Lake View")}, kLoadTimeout);
        QVERIFY(!window.page->emptyPortfolio()->isVisible());
        const Property& saved = window.page->properties().first();
        QCOMPARE(saved.location, QStringLiteral("Pune")); // the repository trims the location
        QCOMPARE(saved.type, PropertyType::residential);
        QCOMPARE(stripValues(window.page), (QStringList{"Properties=1", "Units=0", "Occupied=0", "Vacant=0"}));
    }

    void cardsShowCountsAndThisMonthsRent()
    {
        const LiveSignIn::Owner owner = LiveSignIn::sharedOwner(QStringLiteral("props-cards"));
        const QString ws = owner.workspaceId;
        const LedgerSeed::Tenancy lake = LedgerSeed::addTenancy(ws, QDate(2024, 1, 1), 1000000);
        LiveClient::runSql(QStringLiteral("update public.properties set location = 'Pune' where id = :'p';\n"),
                           {{QStringLiteral("p"), lake.propertyId}});
        LedgerSeed::addVacantUnit(ws); // "Hill Side", residential, one vacant unit
        addProperty(ws, QStringLiteral("Market Row"), QStringLiteral("commercial"), QString());
        // This month: 10,000.00 due, 7,500.50 paid.
        SupabaseClient& client = SupabaseInitializer::client();
        SupabaseRentChargeRepository rentCharges(client);
        SupabasePaymentRepository payments(client);
        const QDate today = Clock::today();
        const RentCharge charge =
            awaitTask(rentCharges.createRentCharge(ws, lake.tenancyId, 1000000, QDate(today.year(), today.month(), 1)));
        awaitTask(
            payments.recordPaymentWithAllocations(ws, lake.tenancyId, 750050, PaymentMethod::upi, Clock::now(), {},
                                                  {PaymentAllocationLine{PayableChargeType::rent, charge.id, 750050}}));

        Window window;
        QTRY_COMPARE_WITH_TIMEOUT(window.page->status(), PropertiesScreen::LoadStatus::loaded, kLoadTimeout);
        QCOMPARE(cards(window.page).size(), 3);
        QCOMPARE(stripValues(window.page), (QStringList{"Properties=3", "Units=2", "Occupied=1", "Vacant=1"}));

        PropertyCard* lakeCard = cardOf(window.page, QStringLiteral("Lake View"));
        QVERIFY(lakeCard);
        QCOMPARE(textOf(lakeCard, "propertyDetail"), QStringLiteral("Pune • Residential"));
        QCOMPARE(textOf(lakeCard, "unitsValue"), QStringLiteral("1"));
        QCOMPARE(textOf(lakeCard, "occupiedValue"), QStringLiteral("1"));
        QCOMPARE(textOf(lakeCard, "vacantValue"), QStringLiteral("0"));
        QCOMPARE(textOf(lakeCard, "expectedValue"), QStringLiteral("₹10,000"));
        QCOMPARE(textOf(lakeCard, "collectedValue"), QStringLiteral("₹7,500"));
        QCOMPARE(textOf(lakeCard, "outstandingValue"),
                 QStringLiteral("₹2,499")); // 2,499.50 with the paise dropped
        QCOMPARE(textOf(lakeCard, "collectionPercent"), QStringLiteral("75% collected"));

        PropertyCard* market = cardOf(window.page, QStringLiteral("Market Row"));
        QCOMPARE(textOf(market, "propertyDetail"), QStringLiteral(" • Commercial"));
        QCOMPARE(textOf(market, "unitsValue"), QStringLiteral("0"));
        QCOMPARE(textOf(market, "expectedValue"), QStringLiteral("₹0"));
        QCOMPARE(textOf(market, "collectionPercent"), QStringLiteral("0% collected"));
        QCOMPARE(market->progress()->fraction(), 0.0);

        // The search ignores case and surrounding spaces and looks into names and locations; the
        // strip always counts every property.
        search(window.page, QStringLiteral("  LAKE "));
        QCOMPARE(cardNames(window.page), QStringList{QStringLiteral("Lake View")});
        search(window.page, QStringLiteral("pun"));
        QCOMPARE(cardNames(window.page), QStringList{QStringLiteral("Lake View")});
        search(window.page, QStringLiteral("nowhere"));
        QVERIFY(cards(window.page).isEmpty());
        auto* none = qobject_cast<AppEmptyState*>(window.page->grid());
        QVERIFY(none);
        QCOMPARE(none->message(), QStringLiteral("No matching properties."));
        QCOMPARE(stripValues(window.page), (QStringList{"Properties=3", "Units=2", "Occupied=1", "Vacant=1"}));

        search(window.page, QString());
        window.page->typeChip(PropertiesScreen::TypeFilter::commercial)->click();
        QVERIFY(window.page->typeChip(PropertiesScreen::TypeFilter::commercial)->isSelected());
        QVERIFY(!window.page->typeChip(PropertiesScreen::TypeFilter::all)->isSelected());
        QCOMPARE(cardNames(window.page), QStringList{QStringLiteral("Market Row")});
        window.page->typeChip(PropertiesScreen::TypeFilter::residential)->click();
        QCOMPARE(cards(window.page).size(), 2);

        lakeCard = cardOf(window.page, QStringLiteral("Lake View"));
        lakeCard->viewUnitsButton()->click();
        QCOMPARE(ShellNavigationIntent::unitsPropertyFilter().value(), std::optional<QString>(lake.propertyId));
        QCOMPARE(ShellNavigationIntent::destination().value(),
                 std::optional<AppDestinationId>(AppDestinationId::units));
    }

    void addAppendsAndEditKeepsThePlace()
    {
        const LiveSignIn::Owner owner = LiveSignIn::sharedOwner(QStringLiteral("props-edit"));
        addProperty(owner.workspaceId, QStringLiteral("Older"), QStringLiteral("residential"), QStringLiteral("Agra"));
        addProperty(owner.workspaceId, QStringLiteral("Newer"), QStringLiteral("residential"), QStringLiteral("Agra"));
        Window window;
        QTRY_COMPARE_WITH_TIMEOUT(window.page->status(), PropertiesScreen::LoadStatus::loaded, kLoadTimeout);
        QCOMPARE(cardNames(window.page), (QStringList{"Newer", "Older"}));

        window.page->addButton()->click();
        auto* dialog = topRoute<PropertyFormDialog>(window);
        QTest::keyClicks(dialog->nameField()->lineEdit(), QStringLiteral("Added"));
        dialog->submitButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(cardNames(window.page), (QStringList{"Newer", "Older", "Added"}), kLoadTimeout);

        triggerMenu(cardOf(window.page, QStringLiteral("Newer")), "propertyEdit");
        dialog = topRoute<PropertyFormDialog>(window);
        QVERIFY(dialog);
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("Newer"));
        dialog->nameField()->lineEdit()->clear();
        QTest::keyClicks(dialog->nameField()->lineEdit(), QStringLiteral("Renamed"));
        dialog->typeSelector()->segment(1)->click();
        dialog->submitButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(cardNames(window.page), (QStringList{"Renamed", "Older", "Added"}), kLoadTimeout);
        QCOMPARE(textOf(cardOf(window.page, QStringLiteral("Renamed")), "propertyDetail"),
                 QStringLiteral("Agra • Commercial"));
    }

    void archiveAsksFirstAndRefusesOccupiedProperties()
    {
        const LiveSignIn::Owner owner = LiveSignIn::sharedOwner(QStringLiteral("props-archive"));
        LedgerSeed::addTenancy(owner.workspaceId, QDate(2024, 1, 1), 500000); // "Lake View", occupied
        addProperty(owner.workspaceId, QStringLiteral("Empty Plot"), QStringLiteral("commercial"), QString());
        Window window;
        window.app.layers()->snackBars()->setAutoHideMs(60000);
        QTRY_COMPARE_WITH_TIMEOUT(window.page->status(), PropertiesScreen::LoadStatus::loaded, kLoadTimeout);

        triggerMenu(cardOf(window.page, QStringLiteral("Lake View")), "propertyArchive");
        QCOMPARE(topRoute<ConfirmDialog>(window), nullptr);
        SnackBarHost* snacks = SnackBarHost::of(window.page);
        QCOMPARE(snacks->currentText(),
                 QStringLiteral("This property has occupied units. End their tenancies before archiving."));

        triggerMenu(cardOf(window.page, QStringLiteral("Empty Plot")), "propertyArchive");
        auto* confirm = topRoute<ConfirmDialog>(window);
        QVERIFY(confirm);
        QCOMPARE(confirm->title(), QStringLiteral("Archive this property?"));
        QCOMPARE(confirm->text(), QStringLiteral("\"Empty Plot\" will be removed from your active list. Nothing is "
                                                 "deleted — it can be reviewed later."));
        confirm->requestDismiss(); // Escape or a click outside
        QTRY_COMPARE(topRoute<ConfirmDialog>(window), nullptr);
        QCoreApplication::sendPostedEvents(); // the archive action takes the answer in and ends
        QCOMPARE(cards(window.page).size(), 2);

        triggerMenu(cardOf(window.page, QStringLiteral("Empty Plot")), "propertyArchive");
        topRoute<ConfirmDialog>(window)->findChild<AppButton*>(QStringLiteral("confirmAccept"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(cardNames(window.page), QStringList{QStringLiteral("Lake View")}, kLoadTimeout);
        QCOMPARE(stripValues(window.page), (QStringList{"Properties=1", "Units=1", "Occupied=1", "Vacant=0"}));
        // Archived, not deleted.
        QVERIFY(!LedgerSeed::sqlValue(QStringLiteral("select archived_at from public.properties where name = 'Empty "
                                                     "Plot' and workspace_id = '%1'")
                                          .arg(owner.workspaceId))
                     .isEmpty());
    }

    // The page showed the property without an occupied unit; another window of the landlord let its
    // unit since. The back end refuses to archive it, and the page says so in its own sentence.
    void archivingAPropertyLetFromAnotherWindowIsRefused()
    {
        const LiveSignIn::Owner owner = LiveSignIn::sharedOwner(QStringLiteral("props-archive-let"));
        const QString unitId = LedgerSeed::addVacantUnit(owner.workspaceId); // "Hill Side"
        Window window;
        window.app.layers()->snackBars()->setAutoHideMs(60000);
        QTRY_COMPARE_WITH_TIMEOUT(window.page->status(), PropertiesScreen::LoadStatus::loaded, kLoadTimeout);
        QCOMPARE(cardOf(window.page, QStringLiteral("Hill Side"))->property().occupiedUnits, 0);

        const std::unique_ptr<SupabaseClient> otherWindow = LiveSignIn::clientOf(owner.email);
        SupabaseTenantRepository otherTenants(*otherWindow);
        SupabaseTenancyRepository otherTenancies(*otherWindow);
        const Tenant tenant =
            awaitTask(otherTenants.createTenant(QStringLiteral("Mira Das"), std::nullopt, owner.workspaceId));
        awaitTask(otherTenancies.startTenancy(unitId, tenant.id, Clock::today().addMonths(-1), 1200000, std::nullopt,
                                              owner.workspaceId));

        triggerMenu(cardOf(window.page, QStringLiteral("Hill Side")), "propertyArchive");
        auto* confirm = topRoute<ConfirmDialog>(window);
        QVERIFY(confirm);
        confirm->findChild<AppButton*>(QStringLiteral("confirmAccept"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(
            SnackBarHost::of(window.page)->currentText(),
            QStringLiteral("This property has occupied units. End their tenancies before archiving."), kLoadTimeout);
        QCOMPARE(cardNames(window.page), QStringList{QStringLiteral("Hill Side")});
        QVERIFY(
            LedgerSeed::sqlValue(QStringLiteral("select archived_at from public.properties where workspace_id = '%1'")
                                     .arg(owner.workspaceId))
                .isEmpty());
    }
};

QTEST_MAIN(LiveTestPropertiesScreen)
#include "live_test_properties_screen.moc"
