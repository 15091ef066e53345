// The report page against the local back end: the filters each area offers, the summary, and a
// report generated, cancelled, saved, stopped by a data problem, failing in the export or saved onto
// a full disk.

#include "core/widgets/app_button.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/spinner.h"
#include "features/reports/presentation/report_detail_screen.h"
#include "features/reports/presentation/widgets/export_format_picker.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/clock/clock.h"
#include "platform/ui/navigator.h"

#include "support/fake_report_export.h"
#include "support/full_disk.h"
#include "support/ledger_seed.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"
#include "support/page_test_window.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <stdexcept>

// Drives report pages in a real window against the local back end, from loading and filtering to
// the outcome of an export. One seeded workspace, one sign-in and one window serve the whole run;
// a test pushes a page with open(), works its widgets, waits for the generate state to settle and
// pops the page with close(). The page hands its finished bytes to an export function, which is
// either a fake that records the request or the real exportReport. Qt Test runs the slots in
// declaration order, and the last one leaves an inconsistent payment behind, so tests that need a
// working payments report must stay above it.
Q_DECLARE_METATYPE(ReportArea)
Q_DECLARE_METATYPE(ExportFormat)

namespace {

// Milliseconds. This is an upper bound and not a delay, since the waits end as soon as their
// condition holds.
constexpr int kTimeout = 30000;

} // namespace

class LiveTestReportsPages : public QObject {
    Q_OBJECT
private:
    LedgerSeed::Owner m_owner;
    LedgerSeed::Tenancy m_tenancy;
    // Id of a second unit, which belongs to a different property than m_tenancy, so that choosing
    // a property has something to filter out.
    QString m_otherUnit;
    std::unique_ptr<WindowLayers> m_window;
    // Stands in for the save dialog. Pages get its function(), the tests read the recorded
    // requests back from here, and a changed answer applies to the next generation of a page
    // already open.
    FakeReportExport m_export;

    ReportDetailScreen* open(ReportArea area) { return open(area, m_export.function()); }

    // Pushes a page and runs the event loop until its first load ends. Returns null if the top
    // route is not a report page or is still loading after kTimeout. A load that ended in an error
    // also returns the page, so a caller that needs data must check loadStatus() itself.
    ReportDetailScreen* open(ReportArea area, ReportExportFunction exportFunction)
    {
        m_window->navigator()->push<bool>(std::make_unique<ReportDetailScreen>(area, std::move(exportFunction)));
        auto* page = qobject_cast<ReportDetailScreen*>(m_window->navigator()->topRoute());
        // The null check comes first because the lambda dereferences page.
        const bool loaded =
            page &&
            QTest::qWaitFor([page] { return page->loadStatus() != ReportDetailScreen::LoadStatus::loading; }, kTimeout);
        return loaded ? page : nullptr;
    }

    // The page must not be used after this call. A test that fails early never gets here and
    // leaves its page on the navigator, but the next open() pushes above it and takes the top
    // route.
    void close(ReportDetailScreen* page) { m_window->navigator()->pop(page); }

private Q_SLOTS:
    // The order matters: the tenancy and the vacant unit need the workspace id, and the sign-in
    // needs the seeded owner's email.
    void initTestCase()
    {
        Spinner::setAnimationsEnabled(false);
        m_owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("reports-pages"));
        // 1200000 minor units are a rent of 12000.00, the figure expected in the CSV below.
        m_tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, QDate(2025, 1, 1), 1200000);
        m_otherUnit = LedgerSeed::addVacantUnit(m_owner.workspaceId);
        LiveSignIn::signInShared(m_owner.email);
        m_window = pageTestWindow(QSize(1000, 800));
    }
    void cleanupTestCase() { m_window.reset(); }
    // Runs before each test and each data row, so recorded requests and a changed answer do not
    // carry over to the next one.
    void init() { m_export = FakeReportExport(); }

    // One row per area with the filters it should offer. "properties" offers none, the case in
    // which the page has no filter bar at all.
    void filtersOfEachArea_data()
    {
        // An enum can be a column only because it is declared as a metatype at the top.
        QTest::addColumn<ReportArea>("area");
        QTest::addColumn<bool>("property");
        QTest::addColumn<bool>("unit");
        QTest::addColumn<bool>("tenant");
        QTest::addColumn<bool>("dates");
        QTest::newRow("properties") << ReportArea::properties << false << false << false << false;
        QTest::newRow("units") << ReportArea::units << true << false << false << false;
        QTest::newRow("tenants") << ReportArea::tenants << true << true << false << false;
        QTest::newRow("rent charges") << ReportArea::rentCharges << true << true << true << true;
        QTest::newRow("water") << ReportArea::water << true << true << false << true;
        QTest::newRow("deposits") << ReportArea::securityDeposits << true << true << true << false;
    }
    void filtersOfEachArea()
    {
        QFETCH(ReportArea, area);
        QFETCH(bool, property);
        QFETCH(bool, unit);
        QFETCH(bool, tenant);
        QFETCH(bool, dates);
        ReportDetailScreen* page = open(area);
        QVERIFY(page);
        QCOMPARE(page->loadStatus(), ReportDetailScreen::LoadStatus::loaded);
        ReportFilterBar* bar = page->filterBar();
        // The bar exists exactly when at least one filter does: null for "properties", present for
        // "units", which has just the property box.
        QCOMPARE(bar != nullptr, property || unit || tenant || dates);
        if (bar) {
            QCOMPARE(bar->propertyBox() != nullptr, property);
            QCOMPARE(bar->unitBox() != nullptr, unit);
            QCOMPARE(bar->tenantBox() != nullptr, tenant);
            // The "all time" chip stands for the whole group of date chips.
            QCOMPARE(bar->dateChip(ReportDateMode::allTime) != nullptr, dates);
        }
        QVERIFY(!page->generateButton()->isTappable()); // no format chosen yet
        close(page);
    }

    // Uses rent charges because that area offers property, unit and dates together. The steps
    // build on one another: a unit is chosen, then a property that does not contain it, then two
    // kinds of date range.
    void choosingAPropertyNarrowsAndClearsTheUnit()
    {
        ReportDetailScreen* page = open(ReportArea::rentCharges);
        QVERIFY(page);
        ReportFilterBar* bar = page->filterBar();
        QCOMPARE(bar->unitBox()->count(), 3); // "All" and both units
        QCOMPARE(bar->unitBox()->itemText(0), QStringLiteral("All"));
        const int unitIndex = bar->unitBox()->findData(m_otherUnit);
        // findData gives -1 for a missing id, and 0 is the "All" entry, so only an index above 0
        // is a real unit.
        QVERIFY(unitIndex > 0);
        // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the test
        // emits the signal itself.
        emit bar->unitBox()->activated(unitIndex);
        QVERIFY(page->filterSummary().startsWith(QStringLiteral("Unit: B-2")));

        const int propertyIndex = bar->propertyBox()->findData(m_tenancy.propertyId);
        emit bar->propertyBox()->activated(propertyIndex);
        // Only "All" and the unit of the chosen property remain. The unit chosen before belongs
        // elsewhere, so the choice falls back to "All" and its part leaves the summary.
        QCOMPARE(bar->unitBox()->count(), 2);
        QCOMPARE(bar->unitBox()->itemData(1).toString(), m_tenancy.unitId);
        QCOMPARE(bar->unitBox()->currentIndex(), 0);
        QCOMPARE(page->filterSummary(), QStringLiteral("Property: Lake View"));

        // "This month" adds the caption and the month's first and last day.
        bar->dateChip(ReportDateMode::thisMonth)->click();
        // The day is passed in so that the expected text does not depend on when the test runs: 14
        // February 2025 gives the 1st to the 28th.
        QCOMPARE(page->filterSummary(QDate(2025, 2, 14)),
                 QStringLiteral("Property: Lake View · Due date: 2025-02-01 – 2025-02-28"));
        // A custom range with nothing picked shows today in both fields but limits nothing.
        emit bar->propertyBox()->activated(0);
        bar->dateChip(ReportDateMode::custom)->click();
        QVERIFY(bar->customRange()->isVisible());
        QCOMPARE(bar->fromField()->date(), Clock::today());
        QCOMPARE(page->filterSummary(), QStringLiteral("No filters applied"));
        // Picking only the start makes it count as a limit, and the open end is written as an
        // ellipsis.
        emit bar->fromField()->datePicked(QDate(2025, 1, 1));
        QCOMPARE(page->filterSummary(), QStringLiteral("Due date: 2025-01-01 – …"));
        close(page);
    }

    // Takes one page through three outcomes in a row, saved, cancelled and failed, by changing the
    // fake's answer between clicks. This also shows that the button can be used again after each
    // of them.
    void generateSavedThenCancelled()
    {
        ReportDetailScreen* page = open(ReportArea::units);
        QVERIFY(page);
        page->formatPicker()->chip(ExportFormat::csv)->click();
        QVERIFY(page->generateButton()->isTappable());
        page->generateButton()->button()->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->generateState(), ReportGenerateState::success, kTimeout);
        QCOMPARE(m_export.requests.size(), 1);
        // Refers to the recorded entry, so it is read only before the next generation adds
        // another.
        const ReportExportRequest& request = m_export.requests[0];
        QCOMPARE(request.mimeType, QStringLiteral("text/csv"));
        QCOMPARE(request.suggestedFileName, QStringLiteral("Units_%1.csv").arg(Clock::today().toString(Qt::ISODate)));
        const QString csv = QString::fromUtf8(request.bytes);
        QVERIFY(csv.startsWith(QStringLiteral("Property,Unit,Type,Monthly Rent,Occupancy,Tenant\r\n")));
        // The seeded rent of 1200000 is written as 12000.00 without a thousands separator, so it
        // adds no comma to the row.
        QVERIFY(csv.contains(QStringLiteral("Lake View,A-101,Residential,12000.00,Occupied,Asha Rao")));
        QCOMPARE(page->statusMessage(),
                 std::optional<QString>(QStringLiteral("Saved to /tmp/") + request.suggestedFileName));
        QCOMPARE(page->generateButton()->label(), QStringLiteral("Generated"));

        // A cancelled dialog returns to "Generate" with no message.
        m_export.answer = FakeReportExport::Answer::cancel;
        page->generateButton()->button()->click();
        // Waiting for the second request first proves that the export was reached, so the idle
        // state that follows comes from the cancelled answer.
        QTRY_COMPARE_WITH_TIMEOUT(m_export.requests.size(), 2, kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(page->generateState(), ReportGenerateState::idle, kTimeout);
        QCOMPARE(page->statusMessage(), std::nullopt);
        QVERIFY(page->statusLabel()->isHidden());
        QCOMPARE(page->generateButton()->label(), QStringLiteral("Generate"));

        // Choosing a format again clears an earlier outcome.
        m_export.answer = FakeReportExport::Answer::fail;
        page->generateButton()->button()->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->generateState(), ReportGenerateState::failure, kTimeout);
        QCOMPARE(page->statusMessage(), std::optional<QString>(QStringLiteral(
                                            "Something went wrong generating this report. Please try again.")));
        QCOMPARE(page->generateButton()->label(), QStringLiteral("Try again"));
        // The outcome belonged to the CSV attempt, so choosing PDF must remove it and bring the
        // page back to idle without a new generation.
        page->formatPicker()->chip(ExportFormat::pdf)->click();
        QCOMPARE(page->generateState(), ReportGenerateState::idle);
        QCOMPARE(page->statusMessage(), std::nullopt);
        close(page);
    }

    // Each format saved through the save dialog onto a disk that fills up as the report is saved,
    // over the report saved there before: the page says why, never "Saved to", and the earlier
    // report stays as it was.
    void aFullDiskKeepsTheEarlierReport_data()
    {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<qint64>("room");
        // A CSV of two units is far smaller than 4 KiB and would fit, so this row leaves no room
        // at all.
        QTest::newRow("CSV, no room") << ExportFormat::csv << qint64(0);
        QTest::newRow("Excel, 4 KiB of room") << ExportFormat::excel << qint64(4096);
        QTest::newRow("PDF, 4 KiB of room") << ExportFormat::pdf << qint64(4096);
    }
    void aFullDiskKeepsTheEarlierReport()
    {
        QFETCH(ExportFormat, format);
        QFETCH(qint64, room);
        // Sets up the file name, the contents of the earlier report and the bytes of room left,
        // which the rest of the test works against.
        FullDiskSave save(QStringLiteral("units-report"), "Property,Unit\r\nLake View,A-101\r\n", room);
        QVERIFY(save.disk.isReady());
        // Uses the real export function, so m_export records nothing in this test.
        ReportDetailScreen* page = open(ReportArea::units, ReportExportFunction(&exportReport));
        QVERIFY(page);
        page->formatPicker()->chip(format)->click();
        page->generateButton()->button()->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->generateState(), ReportGenerateState::failure, kTimeout);
        // Released only once the failure is reached. The second generation below needs the room.
        save.disk.release();
        // Exactly one dialog was shown, so the failure came from the saving and not from a step
        // before it.
        QCOMPARE(save.dialogs->proposed.size(), 1);
        // The message must be the disk's own reason and not the general sentence a failed export
        // gives in the test above.
        QCOMPARE(page->statusMessage(), std::optional<QString>(save.disk.refusalSentence()));
        QVERIFY(page->statusLabel()->isVisible());
        QVERIFY(page->statusLabel()->styleSheet().contains(QStringLiteral("#b91c1c")));
        QCOMPARE(page->generateButton()->label(), QStringLiteral("Try again"));
        QCOMPARE(save.changeToTheEarlierFile(), QString());

        // With room again the report replaces the earlier one and says where.
        save.dialogs->whenSaveAnswered = {};
        // The page still holds the chosen format after a failure, so one click is enough to try
        // again.
        page->generateButton()->button()->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->generateState(), ReportGenerateState::success, kTimeout);
        QCOMPARE(page->statusMessage(), std::optional<QString>(QStringLiteral("Saved to ") + *save.dialogs->answer));
        // The check that found no change before must find one now, which also proves that it can
        // tell the two files apart.
        QVERIFY(save.changeToTheEarlierFile().startsWith(QStringLiteral("the file holds")));
        close(page);
    }

    // Needs consistent payments, so it has to run before dataProblemStopsThePaymentsReport.
    void pdfOfThePaymentsReport()
    {
        ReportDetailScreen* page = open(ReportArea::paymentsAndAllocations);
        QVERIFY(page);
        page->formatPicker()->chip(ExportFormat::pdf)->click();
        page->generateButton()->button()->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->generateState(), ReportGenerateState::success, kTimeout);
        // A PDF file starts with this signature, so the check shows that real PDF bytes reached
        // the export function.
        QVERIFY(m_export.requests[0].bytes.startsWith("%PDF"));
        QCOMPARE(m_export.requests[0].mimeType, QStringLiteral("application/pdf"));
        QVERIFY(m_export.requests[0].suggestedFileName.startsWith(QStringLiteral("Payments_Allocations_")));
        close(page);
    }

    void leavingDuringAGenerationDropsTheResult()
    {
        // A QPointer turns null when the page is deleted, which lets the test watch for the
        // deletion without touching a dangling pointer.
        QPointer<ReportDetailScreen> page = open(ReportArea::tenancies);
        QVERIFY(page);
        page->formatPicker()->chip(ExportFormat::excel)->click();
        page->generateButton()->button()->click();
        // No events run between the click and this check, so the generation is known to be under
        // way when the page closes. Without that the test would prove nothing.
        QCOMPARE(page->generateState(), ReportGenerateState::loading);
        close(page);
        // The deletion may come after close() returns, so the event loop has to run until it
        // happens.
        QTRY_VERIFY(!page);
        QVERIFY(m_export.requests.isEmpty());
    }

    void dataProblemStopsThePaymentsReport()
    {
        const LedgerSeed::Tenancy& tn = m_tenancy;
        // The allocation of 200 exceeds its payment of 100 but stays well below the charge of
        // 5000, so only the payment's own limit is broken. The charge and the payment go in first
        // because the allocation refers to both. The rows stay for the rest of the run.
        LiveClient::runSql(
            QStringLiteral(
                "insert into public.rent_charges (id, workspace_id, tenancy_id, due_date, amount_minor_units, "
                "status) values (:'c', :'ws', :'tn', '2025-02-01', 5000, 'pending');\n"
                "insert into public.payments (id, workspace_id, tenancy_id, amount_minor_units, method, "
                "paid_at) values (:'p', :'ws', :'tn', 100, 'cash', '2025-02-02 10:00');\n"
                "insert into public.payment_allocations (workspace_id, payment_id, rent_charge_id, "
                "amount_minor_units) values (:'ws', :'p', :'c', 200);"),
            {{QStringLiteral("ws"), m_owner.workspaceId},
             {QStringLiteral("tn"), tn.tenancyId},
             {QStringLiteral("c"), LedgerSeed::unknownId()},
             {QStringLiteral("p"), LedgerSeed::unknownId()}});
        ReportDetailScreen* page = open(ReportArea::paymentsAndAllocations);
        QVERIFY(page);
        page->formatPicker()->chip(ExportFormat::csv)->click();
        page->generateButton()->button()->click();
        QTRY_COMPARE_WITH_TIMEOUT(page->generateState(), ReportGenerateState::failure, kTimeout);
        QCOMPARE(page->statusMessage(), std::optional<QString>(QStringLiteral(
                                            "A payment's allocations exceed its amount. Export stopped — this "
                                            "indicates a data integrity problem that must be investigated "
                                            "before reporting.")));
        QVERIFY(page->statusLabel()->styleSheet().contains(QStringLiteral("#b91c1c")));
        QCOMPARE(page->generateButton()->label(), QStringLiteral("Try again"));
        // The check on the data stops the report before the export function is called, so no save
        // dialog would open.
        QVERIFY(m_export.requests.isEmpty());
        close(page);
    }
};

// The class has Q_OBJECT and lives in a source file, so the moc file has to be included after it
// for the test to link.
QTEST_MAIN(LiveTestReportsPages)
#include "live_test_reports_pages.moc"
