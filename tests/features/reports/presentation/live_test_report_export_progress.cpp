// A long PDF report on the report page, against the local back end: the progress under "Generating…"
// reaches the page while the file is written, and goes once the work ends, however it ends.

#include "core/utils/currency_format.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/spinner.h"
#include "features/reports/presentation/report_detail_screen.h"
#include "features/reports/presentation/widgets/export_format_picker.h"
#include "features/reports/presentation/widgets/report_generate_button.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_scope.h"

#include "support/fake_report_export.h"
#include "support/ledger_seed.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"
#include "support/page_test_window.h"
#include "support/pdf_inspection.h"

#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <stdexcept>

namespace {

constexpr int kTimeout = 120000;
// Enough rent charges for a report of some sixty pages, written in many parts.
constexpr int kCharges = 1200;

} // namespace

class LiveTestReportExportProgress : public QObject {
    Q_OBJECT
private:
    LedgerSeed::Owner m_owner;
    std::unique_ptr<WindowLayers> m_window;
    FakeReportExport m_export;

    ReportDetailScreen* openWithPdfChosen()
    {
        m_window->navigator()->push<bool>(
            std::make_unique<ReportDetailScreen>(ReportArea::rentCharges, m_export.function()));
        auto* page = qobject_cast<ReportDetailScreen*>(m_window->navigator()->topRoute());
        if (!page ||
            !QTest::qWaitFor([page] { return page->loadStatus() == ReportDetailScreen::LoadStatus::loaded; }, kTimeout))
            return nullptr;
        page->formatPicker()->chip(ExportFormat::pdf)->click();
        return page;
    }

    // Presses Generate and notes every progress line put under the button until the work ends.
    static QStringList generateAndWatch(ReportDetailScreen* page)
    {
        QStringList seen;
        ReportGenerateButton* button = page->generateButton();
        const QMetaObject::Connection watch =
            connect(button, &ReportGenerateButton::progressShown, button, [&seen, button](const QString& line) {
                if (button->label() != QStringLiteral("Generating…") || !button->progressLabel()->isVisible())
                    seen.append(QStringLiteral("not shown while generating: ") + line);
                else if (seen.isEmpty() || seen.last() != line)
                    seen.append(line);
            });
        button->button()->click();
        (void)QTest::qWaitFor([page] { return page->generateState() != ReportGenerateState::loading; }, kTimeout);
        disconnect(watch);
        return seen;
    }

    // Waits until the page shows a page-writing progress line.
    static bool waitForPageProgress(ReportDetailScreen* page)
    {
        static const QRegularExpression pages(QStringLiteral("^Page \\d+ of [\\d,]+$"));
        bool shown = false;
        const QMetaObject::Connection watch =
            connect(page->generateButton(), &ReportGenerateButton::progressShown, page, [&shown](const QString& line) {
                if (pages.match(line).hasMatch())
                    shown = true;
            });
        (void)QTest::qWaitFor([&] { return shown || page->generateState() != ReportGenerateState::loading; }, kTimeout);
        disconnect(watch);
        return shown;
    }

    void close(ReportDetailScreen* page) { m_window->navigator()->pop(page); }

private Q_SLOTS:
    void initTestCase()
    {
        Spinner::setAnimationsEnabled(false);
        m_owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("report-progress"));
        const LedgerSeed::Tenancy tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, QDate(2000, 1, 1), 1200000);
        LiveClient::runSql(QStringLiteral("insert into public.rent_charges (id, workspace_id, tenancy_id, due_date, "
                                          "amount_minor_units, status) "
                                          "select gen_random_uuid(), :'ws', :'tn', date '2000-01-01' + n, 1200000 + n, "
                                          "'paid' from generate_series(1, :n) n;"),
                           {{QStringLiteral("ws"), m_owner.workspaceId},
                            {QStringLiteral("tn"), tenancy.tenancyId},
                            {QStringLiteral("n"), QString::number(kCharges)}});
        LiveSignIn::signInShared(m_owner.email);
        m_window = pageTestWindow(QSize(1000, 800));
    }
    void cleanupTestCase() { m_window.reset(); }
    void init() { m_export = FakeReportExport(); }

    void progressReachesThePageAndGoesOnSuccess()
    {
        ReportDetailScreen* page = openWithPdfChosen();
        QVERIFY(page);
        QVERIFY(page->generateButton()->progressLabel()->isHidden());
        const QStringList seen = generateAndWatch(page);
        QCOMPARE(page->generateState(), ReportGenerateState::success);
        QCOMPARE(m_export.requests.size(), 1);
        const int pageCount = int(PdfInspection::read(m_export.requests[0].bytes).pages.size());
        QVERIFY(pageCount > 50);

        // The rows read, the rows prepared, then the pages, each counting up to its whole, the whole
        // the file's own.
        static const QRegularExpression read(QStringLiteral("^[\\d,]+ rows read$"));
        static const QRegularExpression rows(QStringLiteral("^([\\d,]+) of 1,200 rows$"));
        static const QRegularExpression pages(QStringLiteral("^Page ([\\d,]+) of ([\\d,]+)$"));
        int rowsSeen = 0;
        int pagesSeen = 0;
        int lastPage = 0;
        for (const QString& line : seen) {
            if (read.match(line).hasMatch()) {
                QCOMPARE(rowsSeen + pagesSeen, 0);
                continue;
            }
            const QRegularExpressionMatch pageMatch = pages.match(line);
            if (!pageMatch.hasMatch()) {
                QVERIFY2(rows.match(line).hasMatch(), qPrintable(line));
                QCOMPARE(pagesSeen, 0);
                ++rowsSeen;
                continue;
            }
            QCOMPARE(pageMatch.captured(2), groupIndian(QString::number(pageCount)));
            const int written = pageMatch.captured(1).toInt();
            QVERIFY(written > lastPage && written <= pageCount);
            lastPage = written;
            ++pagesSeen;
        }
        QVERIFY2(pagesSeen >= 1 && lastPage == pageCount, qPrintable(seen.join(QStringLiteral(" | "))));

        QVERIFY(page->generateButton()->progressLabel()->isHidden());
        QCOMPARE(page->generateButton()->label(), QStringLiteral("Generated"));
        close(page);
    }

    void progressGoesOnFailure()
    {
        m_export.answer = FakeReportExport::Answer::fail;
        ReportDetailScreen* page = openWithPdfChosen();
        QVERIFY(page);
        const QStringList seen = generateAndWatch(page);
        QVERIFY(!seen.isEmpty());
        QCOMPARE(page->generateState(), ReportGenerateState::failure);
        QVERIFY(page->generateButton()->progressLabel()->isHidden());
        QCOMPARE(page->generateButton()->label(), QStringLiteral("Try again"));

        // A second try starts without the first one's last line.
        m_export.answer = FakeReportExport::Answer::save;
        page->generateButton()->button()->click();
        QCOMPARE(page->generateState(), ReportGenerateState::loading);
        QVERIFY(page->generateButton()->progressLabel()->isHidden());
        QTRY_COMPARE_WITH_TIMEOUT(page->generateState(), ReportGenerateState::success, kTimeout);
        close(page);
    }

    void leavingWhileWritingEndsTheWork()
    {
        QPointer<ReportDetailScreen> page = openWithPdfChosen();
        QVERIFY(page);
        page->generateButton()->button()->click();
        QVERIFY(waitForPageProgress(page));
        close(page);
        QTRY_VERIFY(!page);
        // Every part of the work has come back and ended without asking for the file.
        QTRY_COMPARE_WITH_TIMEOUT(TaskScope::liveTaskCount(), 0, kTimeout);
        QVERIFY(m_export.requests.isEmpty());

        // A page opened afresh shows no progress.
        ReportDetailScreen* again = openWithPdfChosen();
        QVERIFY(again);
        QVERIFY(again->generateButton()->progressLabel()->isHidden());
        close(again);
    }
};

QTEST_MAIN(LiveTestReportExportProgress)
#include "live_test_report_export_progress.moc"
