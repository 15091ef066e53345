// The unit utilities page against the local back end: loading, setting up, billing and quick readings.

#include "app/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/segmented_control.h"
#include "features/utilities/presentation/quick_meter_reading_screen.h"
#include "features/utilities/presentation/unit_utilities_screen.h"
#include "features/utilities/presentation/utility_charge_form_dialog.h"
#include "features/utilities/presentation/utility_config_form_dialog.h"
#include "features/utilities/presentation/widgets/utility_charge_row.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page.h"
#include "platform/ui/snack_bar_host.h"
#include "platform/ui/window_layers.h"
#include "production/supabase/repositories/supabase_unit_repository.h"
#include "production/supabase/repositories/supabase_utility_charge_repository.h"
#include "production/supabase/repositories/supabase_utility_config_repository.h"
#include "production/supabase/supabase_initializer.h"
#include "production/utility_billing_rules.h"

#include "support/await_task.h"
#include "support/ledger_seed.h"
#include "support/live_sign_in.h"
#include "support/shared_client_repository.h"
#include "utility_test_kit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Opens the unit utilities page on the test window's navigator and looks widgets up inside one
// utility's section. The navigator owns the page, so `page` is a plain pointer that is valid only
// while the page stays on the stack.
struct Window : UtilityTestWindow {
    explicit Window(const RentalUnit& unit)
    {
        auto screen = std::make_unique<UnitUtilitiesScreen>(unit);
        // The pointer has to be taken before the move below, which leaves `screen` empty.
        page = screen.get();
        layers.navigator()->push<bool>(std::move(screen));
    }

    // Finds the section by object name. Any type other than water maps to the electricity section,
    // so a further utility type would need its own branch here.
    QWidget* section(UtilityType type) const
    {
        return page->findChild<QWidget*>(type == UtilityType::water ? QStringLiteral("waterSection")
                                                                    : QStringLiteral("electricitySection"));
    }
    // Searches below one section only, because both sections use the same object names, such as
    // "setUpButton". A search from the page could return the widget of the other utility. The
    // result is null when the section or the widget is absent, which the tests use to check that
    // something is not shown.
    template <class T>
    T* inSection(UtilityType type, const QString& name) const
    {
        QWidget* s = section(type);
        return s ? s->findChild<T*>(name) : nullptr;
    }
    // Gives an empty list when the section is missing, so a size check fails normally instead of
    // dereferencing null. The tests treat the first row as the newest bill.
    QList<UtilityChargeRow*> rows(UtilityType type) const
    {
        QWidget* s = section(type);
        return s ? s->findChildren<UtilityChargeRow*>() : QList<UtilityChargeRow*>();
    }
    UnitUtilitiesScreen* page = nullptr;
};

} // namespace

// Each test seeds its own unit in the shared workspace, opens the page for it, drives the page
// with mouse clicks and typing, and then checks the widgets, sometimes also reading the records
// back through the repositories. Anything that waits for the back end is polled with the QTRY
// macros; plain comparisons are used where the state is already settled.
class LiveTestUnitUtilitiesScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(*qApp);
        // The owner and workspace are shared by all tests here, so a test must look only at
        // records of the unit it created itself.
        m_workspaceId = LiveSignIn::sharedOwner(QStringLiteral("unit-utilities")).workspaceId;
    }

    void aUnitWithoutConfigurationsOffersToSetUpEach()
    {
        const auto tenancy = LedgerSeed::addTenancy(m_workspaceId, monthStart(2), 1000000);
        // A bill of a type without a configuration is not shown.
        awaitTask(m_charges->createCharge(m_workspaceId, tenancy.unitId, tenancy.tenancyId, UtilityType::water,
                                          UtilityBillingMode::fixed, monthStart(1),
                                          utilityBillingPeriodEnd(monthStart(1)), std::nullopt, std::nullopt,
                                          std::nullopt, qint64(30000), 30000));
        // The page is opened after the bill is stored, so its first load already includes it.
        Window w(unitOf(tenancy.unitId));
        QTRY_COMPARE(w.page->loadStatus(), UnitUtilitiesScreen::LoadStatus::loaded);
        QCOMPARE(w.page->appBar()->title(), QStringLiteral("A-101 · Utilities"));
        // Both sections must look unconfigured. The water section has no rows although the unit
        // does have a water bill.
        for (UtilityType type : {UtilityType::electricity, UtilityType::water}) {
            QVERIFY(w.inSection<QLabel>(type, QStringLiteral("notSetUpText")));
            QVERIFY(!w.inSection<QPushButton>(type, QStringLiteral("editConfigButton")));
            QVERIFY(w.rows(type).isEmpty());
        }
        QCOMPARE(w.inSection<AppButton>(UtilityType::electricity, QStringLiteral("setUpButton"))->text(),
                 QStringLiteral("Set up Electricity"));
        QCOMPARE(w.inSection<AppButton>(UtilityType::water, QStringLiteral("setUpButton"))->text(),
                 QStringLiteral("Set up Water"));
        // The page did load the water bill; only its row is left out. Without this check the empty
        // row list above could also mean that the bill was never fetched.
        QCOMPARE(w.page->chargesFor(UtilityType::water).size(), 1);
    }

    void settingUpAndAddingABillUpdateThePageInPlace()
    {
        const auto tenancy = LedgerSeed::addTenancy(m_workspaceId, monthStart(2), 1000000);
        Window w(unitOf(tenancy.unitId));
        QTRY_COMPARE(w.page->loadStatus(), UnitUtilitiesScreen::LoadStatus::loaded);
        QTest::mouseClick(w.inSection<AppButton>(UtilityType::electricity, QStringLiteral("setUpButton")),
                          Qt::LeftButton);
        // The dialog is expected on top as soon as the click returns, so there is no polling. The
        // cast gives null if another route is on top, which the next line catches.
        auto* setUp = qobject_cast<UtilityConfigFormDialog*>(w.topRoute());
        QVERIFY(setUp);
        QCOMPARE(setUp->title(), QStringLiteral("Set up Electricity"));
        type(setUp->meterNumberField(), QStringLiteral("MTR-5"));
        // A rate is typed in rupees and kept in minor units: 8.5 becomes 850, which the summary
        // below shows as ₹8.50/unit.
        type(setUp->rateField(), QStringLiteral("8.5"));
        QTest::mouseClick(setUp->submitButton(), Qt::LeftButton);
        // The summary label appears only once the save has come back, so wait for it before
        // reading its text; until then the lookup returns null.
        QTRY_VERIFY(w.inSection<QLabel>(UtilityType::electricity, QStringLiteral("configSummary")));
        QCOMPARE(w.inSection<QLabel>(UtilityType::electricity, QStringLiteral("configSummary"))->text(),
                 QStringLiteral("Metered · ₹8.50/unit · MTR-5"));
        QVERIFY(w.inSection<AppButton>(UtilityType::electricity, QStringLiteral("quickReadingButton")));
        QVERIFY(w.inSection<QLabel>(UtilityType::electricity, QStringLiteral("noBillsText")));
        // Reads from the repository rather than the page, to show that the configuration was
        // stored and not just displayed.
        QCOMPARE(awaitTask(m_configs->getConfigs(m_workspaceId, tenancy.unitId)).size(), 1);

        // The first bill needs the full form: the quick reading opens it.
        QTest::mouseClick(w.inSection<AppButton>(UtilityType::electricity, QStringLiteral("quickReadingButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<UtilityChargeFormDialog*>(w.topRoute()));
        // The polling macro yields no value, so the cast is repeated to get the pointer once the
        // form is known to be on top.
        auto* bill = qobject_cast<UtilityChargeFormDialog*>(w.topRoute());
        // With no earlier bill to continue from, the form starts at the current month.
        QCOMPARE(bill->periodStart(), monthStart(0));
        type(bill->previousReadingField(), QStringLiteral("1000"));
        type(bill->currentReadingField(), QStringLiteral("1100"));
        QTest::mouseClick(bill->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(w.rows(UtilityType::electricity).size(), 1);
        UtilityChargeRow* row = w.rows(UtilityType::electricity).first();
        // 1100 − 1000 gives 100 units, and 100 × ₹8.50 gives the ₹850 total checked next. There is
        // no fixed charge in this configuration.
        QCOMPARE(row->detailText(), QStringLiteral("1000 → 1100 (100 units)"));
        QCOMPARE(row->totalText(), QStringLiteral("₹850"));
        // Nothing in the form was filled in for the tenancy; the bill gets it from the occupied
        // unit.
        QCOMPARE(row->charge().tenancyId, std::optional<QString>(tenancy.tenancyId));
        QVERIFY(row->charge().status.has_value());

        // A bill of this month makes a quick reading say so.
        QTest::mouseClick(w.inSection<AppButton>(UtilityType::electricity, QStringLiteral("quickReadingButton")),
                          Qt::LeftButton);
        QTRY_COMPARE(w.notice(), QStringLiteral("This period is already billed."));
    }

    // Readings are held in thousandths of a unit and money in minor units. The seeded bill runs
    // from 1000 to 1200.5, so 200.5 × 850 + 5000 = 175425.
    void aQuickReadingGoesOnFromTheLatestBillAndAVacantUnitIsBilledWithoutTenancy()
    {
        const QString unitId = LedgerSeed::addVacantUnit(m_workspaceId);
        const UtilityConfig config = awaitTask(
            m_configs->createConfig(m_workspaceId, unitId, UtilityType::electricity, UtilityBillingMode::metered,
                                    QStringLiteral("M-1"), qint64(850), qint64(5000), std::nullopt));
        awaitTask(m_charges->createCharge(m_workspaceId, unitId, std::nullopt, UtilityType::electricity,
                                          UtilityBillingMode::metered, monthStart(1),
                                          utilityBillingPeriodEnd(monthStart(1)), qint64(1000000), qint64(1200500),
                                          qint64(850), qint64(5000), 175425));
        Window w(unitOf(unitId));
        QTRY_COMPARE(w.page->loadStatus(), UnitUtilitiesScreen::LoadStatus::loaded);
        QCOMPARE(w.rows(UtilityType::electricity).size(), 1);
        QTest::mouseClick(w.inSection<AppButton>(UtilityType::electricity, QStringLiteral("quickReadingButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<QuickMeterReadingScreen*>(w.topRoute()));
        auto* quick = qobject_cast<QuickMeterReadingScreen*>(w.topRoute());
        // The new bill starts where the last one ended: 1200500 thousandths is shown as 1200.5.
        QCOMPARE(quick->previousReadingText(), QStringLiteral("1200.5"));
        type(quick->readingField(), QStringLiteral("1350"));
        // 1350 − 1200.5 = 149.5 units; 149.5 × 850 = 127075, plus the fixed 5000 gives 132075
        // minor units, or ₹1,320.75. The stored total is compared with the same figure further
        // down.
        QCOMPARE(quick->amountText(), QStringLiteral("₹1,320.75"));
        QTest::mouseClick(quick->saveButton(), Qt::LeftButton);
        // Saving closes the quick reading page by itself. The cast is needed because the
        // comparison macro wants both sides to have the same type.
        QTRY_COMPARE(w.topRoute(), static_cast<Route*>(w.page));
        QTRY_COMPARE(w.rows(UtilityType::electricity).size(), 2);
        // The newest bill comes first, so the first row is the one just saved and the seeded bill
        // is second. The charge is copied, so later changes to the rows cannot affect it.
        const UtilityCharge saved = w.rows(UtilityType::electricity).first()->charge();
        QCOMPARE(saved.periodStart, monthStart(0));
        QCOMPARE(saved.totalAmountMinorUnits, qint64(132075));
        QVERIFY(!saved.tenancyId.has_value());
        QCOMPARE(awaitTask(m_charges->getCharges(m_workspaceId, unitId)).size(), 2);
        Q_UNUSED(config);
    }

    void aMeterWithoutNumberAsksForItInALastingNotice()
    {
        const QString unitId = LedgerSeed::addVacantUnit(m_workspaceId);
        awaitTask(m_configs->createConfig(m_workspaceId, unitId, UtilityType::electricity, UtilityBillingMode::metered,
                                          std::nullopt, qint64(700), std::nullopt, std::nullopt));
        Window w(unitOf(unitId));
        QTRY_COMPARE(w.page->loadStatus(), UnitUtilitiesScreen::LoadStatus::loaded);
        // 700 minor units show as ₹7.00, and the meter part of the summary is dropped entirely
        // when no number is set.
        QCOMPARE(w.inSection<QLabel>(UtilityType::electricity, QStringLiteral("configSummary"))->text(),
                 QStringLiteral("Metered · ₹7.00/unit"));
        QTest::mouseClick(w.inSection<AppButton>(UtilityType::electricity, QStringLiteral("quickReadingButton")),
                          Qt::LeftButton);
        QTRY_COMPARE(w.notice(), QStringLiteral("Set the meter number once to enable Quick Meter Reading."));
        // The notice must still be there to be clicked. Its action opens the edit dialog for the
        // existing configuration, not the set-up one, as the title below confirms.
        QTest::mouseClick(w.noticeAction(), Qt::LeftButton);
        auto* edit = qobject_cast<UtilityConfigFormDialog*>(w.topRoute());
        QVERIFY(edit);
        QCOMPARE(edit->title(), QStringLiteral("Edit Electricity"));
        type(edit->meterNumberField(), QStringLiteral("NEW-9"));
        QTest::mouseClick(edit->submitButton(), Qt::LeftButton);
        // The summary already exists with the old text, so the wait is for its content to change.
        // The label is looked up anew on every poll, which also works if the section is rebuilt
        // after the save.
        QTRY_COMPARE(w.inSection<QLabel>(UtilityType::electricity, QStringLiteral("configSummary"))->text(),
                     QStringLiteral("Metered · ₹7.00/unit · NEW-9"));
        QCOMPARE(w.page->configFor(UtilityType::electricity)->meterNumber, std::optional<QString>("NEW-9"));
    }

    void aSecondConfigurationOfATypeIsRefusedInTheDialog()
    {
        const QString unitId = LedgerSeed::addVacantUnit(m_workspaceId);
        Window w(unitOf(unitId));
        QTRY_COMPARE(w.page->loadStatus(), UnitUtilitiesScreen::LoadStatus::loaded);
        // Another run of the program set water up meanwhile.
        awaitTask(m_configs->createConfig(m_workspaceId, unitId, UtilityType::water, UtilityBillingMode::fixed,
                                          std::nullopt, std::nullopt, qint64(20000), std::nullopt));
        QTest::mouseClick(w.inSection<AppButton>(UtilityType::water, QStringLiteral("setUpButton")), Qt::LeftButton);
        auto* setUp = qobject_cast<UtilityConfigFormDialog*>(w.topRoute());
        QVERIFY(setUp);
        // The mode is switched before the fixed charge is typed, so the dialog submits a fixed
        // configuration like the one already stored.
        QTest::mouseClick(setUp->modeControl()->segment(1), Qt::LeftButton);
        type(setUp->fixedChargeField(), QStringLiteral("250"));
        QTest::mouseClick(setUp->submitButton(), Qt::LeftButton);
        // The refusal is shown inside the dialog, which stays open; `setUp` would not be usable
        // here if the dialog had closed.
        QTRY_COMPARE(setUp->saveError(),
                     QStringLiteral("This unit already has an active configuration for that utility."));
        // The refused save leaves the page unchanged, and the page has not picked up the
        // configuration created behind its back either.
        QVERIFY(!w.page->configFor(UtilityType::water));
    }

private:
    // Reads the unit as the back end has it, after seeding. The result is dereferenced directly,
    // so the id must belong to an existing unit.
    RentalUnit unitOf(const QString& unitId)
    {
        SupabaseUnitRepository units(SupabaseInitializer::client());
        return *awaitTask(units.getUnit(unitId));
    }

    QString m_workspaceId;
    SharedClientRepository<SupabaseUtilityConfigRepository> m_configs;
    SharedClientRepository<SupabaseUtilityChargeRepository> m_charges;
};

QTEST_MAIN(LiveTestUnitUtilitiesScreen)
#include "live_test_unit_utilities_screen.moc"
