// The report pages without a started back-end client, and their parts on their own.

#include "core/widgets/app_button.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/error_state_card.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/spinner.h"
#include "features/reports/presentation/report_detail_screen.h"
#include "features/reports/presentation/reports_screen.h"
#include "features/reports/presentation/widgets/export_format_picker.h"
#include "features/reports/presentation/widgets/report_area_card.h"
#include "features/reports/presentation/widgets/report_generate_button.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/navigator.h"
#include "platform/ui/window_layers.h"

#include <QLabel>
#include <QTest>

// Checks the report pages and their parts in a process that never starts a back-end client.
// Without a client a page reaches its error state inside the constructor, so the first test needs
// no waiting. The list of areas is tested in a window of its own, where a click on a card must
// push the matching page. The generate button and the format picker are tested alone through their
// callbacks: they report taps, while their state is set from outside, here by the test and in the
// application by the page.
class TestReportDetailScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Spinner::setAnimationsEnabled(false); }

    void withoutAClientAsksToSignIn()
    {
        ReportDetailScreen page(ReportArea::units, &exportReport);
        QCOMPARE(page.loadStatus(), ReportDetailScreen::LoadStatus::error);
        QCOMPARE(page.errorText(), QStringLiteral("Sign in to see reports."));
        QCOMPARE(page.loadView()->state(), LoadStateView::State::error);
        QCOMPARE(page.loadView()->errorCard()->message(), QStringLiteral("Sign in to see reports."));
        // A retry without a client must end in the same error at once and not leave the page
        // loading.
        page.loadView()->errorCard()->retryButton()->click();
        QCOMPARE(page.errorText(), QStringLiteral("Sign in to see reports."));
        QCOMPARE(page.appBar()->title(), QStringLiteral("Units"));
    }

    void reportsScreenListsTheAreasInOrder()
    {
        WindowLayers window;
        auto* screen = new ReportsScreen(true);
        window.navigator()->setHome(screen);
        const QList<ReportAreaCard*> cards = screen->findChildren<ReportAreaCard*>();
        QCOMPARE(cards.size(), 9);
        QCOMPARE(cards.first()->area(), ReportArea::properties);
        QCOMPARE(cards.last()->area(), ReportArea::securityDeposits);
        QCOMPARE(screen->findChild<QLabel*>(QStringLiteral("pageTitle"))->text(), QStringLiteral("Reports & Export"));

        // A card opens its area's page.
        window.resize(900, 700);
        window.show();
        // The sixth card must be payments and allocations, so this click also pins the order in
        // the middle of the list. The window is shown first so that the card can take a real mouse
        // click.
        QTest::mouseClick(cards[5], Qt::LeftButton);
        QTRY_COMPARE(window.navigator()->routeCount(), 2);
        auto* detail = qobject_cast<ReportDetailScreen*>(window.navigator()->topRoute());
        QVERIFY(detail);
        QCOMPARE(detail->area(), ReportArea::paymentsAndAllocations);
        QCOMPARE(detail->appBar()->title(), QStringLiteral("Payments / Allocations"));

        // With false the title label is not created at all, rather than hidden.
        ReportsScreen untitled(false);
        QVERIFY(!untitled.findChild<QLabel*>(QStringLiteral("pageTitle")));
    }

    void generateButtonLabels()
    {
        int taps = 0;
        ReportGenerateButton button([&taps] { ++taps; });
        QCOMPARE(button.label(), QStringLiteral("Generate"));
        QVERIFY(!button.isTappable()); // no format yet
        button.setFormatChosen(true);
        QVERIFY(button.isTappable());
        QCOMPARE(button.button()->symbol(), QStringLiteral("download"));
        button.setState(ReportGenerateState::loading);
        QCOMPARE(button.label(), QStringLiteral("Generating…"));
        QVERIFY(!button.isTappable());
        // Clicks during a generation must be ignored, or a second one could start beside the
        // first.
        button.button()->click();
        QCOMPARE(taps, 0);
        button.setState(ReportGenerateState::success);
        QCOMPARE(button.label(), QStringLiteral("Generated"));
        QVERIFY(button.isTappable());
        button.setState(ReportGenerateState::failure);
        QCOMPARE(button.label(), QStringLiteral("Try again"));
        button.button()->click();
        // Only the click after the failure counts. A total of 1 also shows that the one made while
        // loading was not kept for later.
        QCOMPARE(taps, 1);
    }

    void formatPickerReportsTheTappedChip()
    {
        std::optional<ExportFormat> picked;
        ExportFormatPicker picker([&picked](ExportFormat format) { picked = format; });
        QCOMPARE(picker.chip(ExportFormat::excel)->text(), QStringLiteral("Excel (.xlsx)"));
        picker.chip(ExportFormat::csv)->click();
        QCOMPARE(picked, std::optional(ExportFormat::csv));
        // The picker only passes the tap on. Its owner decides and calls setChosen, so a chip is
        // not marked until then.
        QVERIFY(!picker.chip(ExportFormat::csv)->isSelected()); // the page selects it
        picker.setChosen(ExportFormat::csv);
        QVERIFY(picker.chip(ExportFormat::csv)->isSelected());
        QVERIFY(!picker.chip(ExportFormat::pdf)->isSelected());
    }
};

QTEST_MAIN(TestReportDetailScreen)
#include "test_report_detail_screen.moc"
