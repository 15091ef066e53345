// The meter-reading queue against the local back end: what it lists, its counts and the walk.

#include "app/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/linear_progress.h"
#include "core/widgets/load_state_view.h"
#include "features/utilities/presentation/meter_reading_queue_screen.h"
#include "features/utilities/presentation/quick_meter_reading_screen.h"
#include "features/utilities/presentation/utility_charge_form_dialog.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page.h"
#include "production/supabase/repositories/supabase_utility_charge_repository.h"
#include "production/supabase/repositories/supabase_utility_config_repository.h"
#include "production/utility_billing_rules.h"

#include "support/await_task.h"
#include "support/ledger_seed.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"
#include "support/shared_client_repository.h"
#include "utility_test_kit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using Status = MeterReadingStatus;

struct Window : UtilityTestWindow {
    Window()
    {
        auto screen = std::make_unique<MeterReadingQueueScreen>();
        page = screen.get();
        layers.navigator()->push<bool>(std::move(screen));
    }

    std::optional<Status> statusOf(const QString& unitId) const
    {
        for (const MeterReadingQueueScreen::QueueEntry& e : page->entries()) {
            if (e.unit.id == unitId)
                return e.status;
        }
        return std::nullopt;
    }
    QWidget* rowOf(const QString& unitId) const
    {
        for (QWidget* row : page->findChildren<QWidget*>(QStringLiteral("queueRow"))) {
            if (row->property("unitId").toString() == unitId && row->isVisibleTo(page))
                return row;
        }
        return nullptr;
    }
    AppButton* actionOf(const QString& unitId) const
    {
        QWidget* row = rowOf(unitId);
        return row ? row->findChild<AppButton*>(QStringLiteral("rowAction")) : nullptr;
    }
    QString headerText() const
    {
        auto* header = page->findChild<QLabel*>(QStringLiteral("progressHeader"));
        return header && header->isVisibleTo(page) ? header->text() : QString();
    }

    MeterReadingQueueScreen* page = nullptr;
};

} // namespace

class LiveTestMeterReadingQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::apply(*qApp); }

    void unitsWithoutMeteredElectricityMakeAnEmptyQueue()
    {
        const QString workspace = LiveSignIn::sharedOwner(QStringLiteral("queue-empty")).workspaceId;
        const QString waterUnit = LedgerSeed::addVacantUnit(workspace);
        awaitTask(m_configs->createConfig(workspace, waterUnit, UtilityType::water, UtilityBillingMode::metered,
                                          QStringLiteral("W-1"), qint64(500), std::nullopt, std::nullopt));
        const QString fixedUnit = LedgerSeed::addVacantUnit(workspace);
        awaitTask(m_configs->createConfig(workspace, fixedUnit, UtilityType::electricity, UtilityBillingMode::fixed,
                                          std::nullopt, std::nullopt, qint64(40000), std::nullopt));
        Window w;
        QTRY_COMPARE(w.page->loadStatus(), MeterReadingQueueScreen::LoadStatus::loaded);
        QCOMPARE(w.page->appBar()->title(), QStringLiteral("Meter Readings"));
        QVERIFY(w.page->entries().isEmpty());
        QCOMPARE(w.page->loadView()->state(), LoadStateView::State::empty);
        QCOMPARE(w.page->loadView()->emptyState()->message(),
                 QString::fromUtf8(MeterReadingQueueScreen::kEmptyMessage));
    }

    void statusesCountsAndTheWalk()
    {
        const QString ws = LiveSignIn::sharedOwner(QStringLiteral("queue-walk")).workspaceId;
        // Oldest first: the queue lists the newest unit first.
        const QString advanced = meteredUnit(ws, QStringLiteral("M-ADV"), 3);
        const QString readyOlder = meteredUnit(ws, QStringLiteral("M-R1"), 1);
        const QString complete = meteredUnit(ws, QStringLiteral("M-C"), 0);
        const QString setUp = meteredUnit(ws, std::nullopt, -1);
        const QString vacant = LedgerSeed::addVacantUnit(ws);
        awaitTask(m_configs->createConfig(ws, vacant, UtilityType::electricity, UtilityBillingMode::metered,
                                          QStringLiteral("M-V"), qint64(850), std::nullopt, std::nullopt));
        const QString readyNewer = meteredUnit(ws, QStringLiteral("M-R2"), 1);

        Window w;
        QTRY_COMPARE(w.page->loadStatus(), MeterReadingQueueScreen::LoadStatus::loaded);
        QCOMPARE(w.page->entries().size(), 6);
        QCOMPARE(w.page->entries().first().unit.id, readyNewer);
        QCOMPARE(w.statusOf(advanced), std::optional<Status>(Status::advancedRequired));
        QCOMPARE(w.statusOf(readyOlder), std::optional<Status>(Status::ready));
        QCOMPARE(w.statusOf(complete), std::optional<Status>(Status::complete));
        QCOMPARE(w.statusOf(setUp), std::optional<Status>(Status::setupRequired));
        QCOMPARE(w.statusOf(vacant), std::optional<Status>(Status::vacant));
        QCOMPARE(w.headerText(), QStringLiteral("1 / 5 complete"));
        // The rows below the first screen are made once the list has been laid out in the window.
        QTRY_VERIFY(w.actionOf(advanced));
        QCOMPARE(w.actionOf(readyNewer)->text(), QStringLiteral("Enter Reading"));
        QCOMPARE(w.actionOf(setUp)->text(), QStringLiteral("Set up"));
        QCOMPARE(w.actionOf(advanced)->text(), QStringLiteral("Advanced"));
        QVERIFY(!w.actionOf(complete) && w.rowOf(complete)->findChild<QLabel*>(QStringLiteral("completeCheck")));
        QVERIFY(!w.actionOf(vacant));
        QCOMPARE(w.rowOf(vacant)->findChild<AppStatusBadge*>()->text(), QStringLiteral("VACANT"));
        QCOMPARE(w.rowOf(advanced)->findChild<AppStatusBadge*>()->text(), QStringLiteral("ADVANCED REQUIRED"));
        QCOMPARE(w.rowOf(readyNewer)->findChild<QLabel*>(QStringLiteral("rowSubtitle"))->text(),
                 QStringLiteral("Previous: 1200.5"));

        // Saving the first ready unit's reading opens the next ready one at once.
        QTest::mouseClick(w.actionOf(readyNewer), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<QuickMeterReadingScreen*>(w.topRoute()));
        auto* first = qobject_cast<QuickMeterReadingScreen*>(w.topRoute());
        type(first->readingField(), QStringLiteral("1300"));
        QTest::mouseClick(first->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<QuickMeterReadingScreen*>(w.topRoute()) && w.topRoute() != first);
        QCOMPARE(w.statusOf(readyNewer), std::optional<Status>(Status::complete));
        QCOMPARE(w.headerText(), QStringLiteral("2 / 5 complete"));
        // Leaving it ends the walk with the refreshed list shown.
        QTest::mouseClick(qobject_cast<QuickMeterReadingScreen*>(w.topRoute())->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(w.topRoute(), static_cast<Route*>(w.page));
        QCOMPARE(w.statusOf(readyOlder), std::optional<Status>(Status::ready));
        QCOMPARE(awaitTask(m_charges->getCharges(ws, readyNewer, UtilityType::electricity)).size(), 2);

        // A bill through the advanced form refreshes its row and opens nothing else.
        QTest::mouseClick(w.actionOf(advanced), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<UtilityChargeFormDialog*>(w.topRoute()));
        auto* dialog = qobject_cast<UtilityChargeFormDialog*>(w.topRoute());
        dialog->pickPeriodStart(monthStart(0));
        type(dialog->currentReadingField(), QStringLiteral("1300"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(w.statusOf(advanced), std::optional<Status>(Status::complete));
        QCOMPARE(w.topRoute(), static_cast<Route*>(w.page));
        QCOMPARE(w.headerText(), QStringLiteral("3 / 5 complete"));
    }

    void aUnitThatNoLongerQualifiesLeavesTheQueueOnRefresh()
    {
        const QString ws = LiveSignIn::sharedOwner(QStringLiteral("queue-leave")).workspaceId;
        const QString unit = meteredUnit(ws, QStringLiteral("M-1"), 3);
        Window w;
        QTRY_COMPARE(w.page->loadStatus(), MeterReadingQueueScreen::LoadStatus::loaded);
        QCOMPARE(w.headerText(), QStringLiteral("0 / 1 complete"));
        QTest::mouseClick(w.actionOf(unit), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<UtilityChargeFormDialog*>(w.topRoute()));
        // Meanwhile the unit's electricity is switched to a fixed charge elsewhere.
        LiveClient::runSql(QStringLiteral("update public.utility_configs set billing_mode = 'fixed', "
                                          "default_fixed_charge_minor_units = 100 where unit_id = :'u';"),
                           {{QStringLiteral("u"), unit}});
        auto* dialog = qobject_cast<UtilityChargeFormDialog*>(w.topRoute());
        type(dialog->currentReadingField(), QStringLiteral("1300"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(w.page->entries().isEmpty());
        QCOMPARE(w.page->loadView()->state(), LoadStateView::State::empty);
    }

private:
    // A unit with an active tenancy and metered electricity read from `meter`, with a bill of the
    // month `billMonthsBack` months ago (none when negative).
    QString meteredUnit(const QString& ws, std::optional<QString> meter, int billMonthsBack)
    {
        const auto tenancy = LedgerSeed::addTenancy(ws, monthStart(6), 1000000);
        awaitTask(m_configs->createConfig(ws, tenancy.unitId, UtilityType::electricity, UtilityBillingMode::metered,
                                          meter, qint64(850), std::nullopt, std::nullopt));
        if (billMonthsBack >= 0) {
            const QDate start = monthStart(billMonthsBack);
            awaitTask(m_charges->createCharge(ws, tenancy.unitId, tenancy.tenancyId, UtilityType::electricity,
                                              UtilityBillingMode::metered, start, utilityBillingPeriodEnd(start),
                                              qint64(1000000), qint64(1200500), qint64(850), std::nullopt, 170425));
        }
        return tenancy.unitId;
    }

    SharedClientRepository<SupabaseUtilityConfigRepository> m_configs;
    SharedClientRepository<SupabaseUtilityChargeRepository> m_charges;
};

QTEST_MAIN(LiveTestMeterReadingQueue)
#include "live_test_meter_reading_queue.moc"
