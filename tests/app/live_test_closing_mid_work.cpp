// Every page and dialog, opened against the local back end, closed while its work is in flight.
//
// The program's client talks to the back end through a proxy that can hold one request back. A
// page is opened (or a dialog's submit started), the request at the chosen point is held, the page
// or dialog is closed and its memory freed, and only then does the held answer come back. Under
// AddressSanitizer a touch of what was freed stops the test; once the answer is back the count of
// live tasks must be 0. A load is closed at its first read, at its second (the page has taken the
// first answer in: between two reads) and at its last; closing the whole program mid-load is a row
// of its own.

#include "app/navigation/app_shell.h"
#include "app/theme/app_theme.h"
#include "app/ulmora_app.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_dropdown.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/spinner.h"
#include "features/auth/presentation/create_account_screen.h"
#include "features/auth/presentation/create_workspace_screen.h"
#include "features/auth/presentation/forgot_password_screen.h"
#include "features/auth/presentation/reset_password_screen.h"
#include "features/auth/presentation/sign_in_screen.h"
#include "features/backup/presentation/backup_data_screen.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/properties/presentation/properties_screen.h"
#include "features/properties/presentation/property_form_dialog.h"
#include "features/rent/presentation/add_other_charge_dialog.h"
#include "features/rent/presentation/add_rent_charge_dialog.h"
#include "features/rent/presentation/closed_tenancies_with_balance_screen.h"
#include "features/rent/presentation/late_fee_rule_dialog.h"
#include "features/rent/presentation/move_out_settlement_screen.h"
#include "features/rent/presentation/payment_details_screen.h"
#include "features/rent/presentation/record_payment_dialog.h"
#include "features/rent/presentation/rent_screen.h"
#include "features/rent/presentation/tenancy_rent_screen.h"
#include "features/rent/presentation/tenant_credit_detail_screen.h"
#include "features/rent/presentation/tenant_credit_refund_dialog.h"
#include "features/rent/presentation/tenant_credits_screen.h"
#include "features/reports/presentation/report_detail_screen.h"
#include "features/reports/presentation/widgets/export_format_picker.h"
#include "features/security_deposits/presentation/security_deposit_setup_dialog.h"
#include "features/security_deposits/presentation/security_deposit_transaction_dialog.h"
#include "features/security_deposits/presentation/unit_security_deposit_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/tenants/presentation/tenant_form_dialog.h"
#include "features/tenants/presentation/tenants_screen.h"
#include "features/units/presentation/tenancy_details_dialog.h"
#include "features/units/presentation/unit_form_dialog.h"
#include "features/units/presentation/units_screen.h"
#include "features/utilities/presentation/meter_reading_queue_screen.h"
#include "features/utilities/presentation/quick_meter_reading_screen.h"
#include "features/utilities/presentation/unit_utilities_screen.h"
#include "features/utilities/presentation/utility_charge_form_dialog.h"
#include "features/utilities/presentation/utility_config_form_dialog.h"
#include "features/utilities/presentation/utility_submit_handlers.h"
#include "platform/clock/clock.h"
#include "platform/files/file_dialogs.h"
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "platform/ui/confirm_dialog.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_scope.h"
#include "production/supabase/repositories/supabase_auth_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_tenancy_settlement_repository.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"
#include "production/supabase/repositories/supabase_unit_repository.h"
#include "production/supabase/repositories/supabase_utility_charge_repository.h"
#include "production/supabase/repositories/supabase_utility_config_repository.h"
#include "production/supabase/repositories/supabase_workspace_repository.h"
#include "production/supabase/supabase_initializer.h"
#include "production/utility_billing_rules.h"

#include "support/answering_file_dialogs.h"
#include "support/await_task.h"
#include "support/fault_proxy.h"
#include "support/ledger_seed.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"
#include "support/local_backend.h"
#include "support/page_test_window.h"
#include "support/program_clock.h"
#include "support/work_waits.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>
#include <memory>

namespace {

using WorkWaits::noWorkLeft;
using WorkWaits::waitUntil;

// The program's clock stands on the back end's business day (initTestCase).
QDate monthStart(int monthsBack)
{
    // The result is counted from the first of the month because that day exists in each month, so
    // addMonths never has to shorten it. With today at 31 March, monthStart(1) is 1 February and
    // monthStart(0) is 1 March.
    const QDate today = Clock::today();
    return QDate(today.year(), today.month(), 1).addMonths(-monthsBack);
}

// A save dialog that answers when the test says so.
struct PendingSaveDialogs : FileDialogs {
    // chooseSaveFile suspends on this until the test calls complete() with a path, which lets the
    // page be closed and freed while its export waits for the dialog.
    Completer<QString> answer;
    bool asked = false;

    QCoro::Task<std::optional<QString>> chooseSaveFile(QWidget*, QString) override
    {
        // Set before the coroutine suspends, so a test that sees `asked` knows the export has
        // reached the dialog and has no path yet.
        asked = true;
        co_return co_await answer;
    }
    QCoro::Task<std::optional<QString>> chooseOpenFile(QWidget*, QString, QStringList) override
    {
        // Ends at once with no file chosen; only the save side of the dialogs is under the test's
        // control.
        co_return std::nullopt;
    }
};

// What the rows open pages and dialogs on.
struct Seeds {
    // Besides signing the test in again in cleanup(), this address is typed into the sign-in and
    // forgot-password pages and passed to the reset-password page.
    QString email;
    QString workspaceId;
    Tenant tenant;           // an active tenancy as the rent overview lists it, paid once
    RentalUnit unit;         // its unit, with metered electricity ready for a quick reading
    UtilityConfig meter;     // that unit's electricity configuration
    UtilityCharge lastBill;  // and its latest bill
    Payment payment;         // a payment of the tenancy, with a receipt
    QString creditTenancyId; // an ended tenancy that left a tenant credit
};

} // namespace

// Runs a table of named openers against one proxy, one window and one signed-in client. A load row
// is run at three points and a submit row at one. As the proxy, the window and the session are
// shared between rows, a row that leaves a request held, a route open or the user signed out would
// disturb the next; cleanup() puts these right after each one.
class LiveTestClosingMidWork : public QObject {
    Q_OBJECT

public:
    // A page or dialog of the table: it opens it and, for a submit, starts the submit after calling
    // holdSubmit().
    struct Row {
        // Decides who arms the proxy. For a load the test function does it before calling open,
        // since opening the page starts the load. For a submit the row does it itself, after the
        // form is ready and just before the save is started.
        enum class Work { load, submit };
        Work work;
        // Returns the route that must be gone before the answer comes back. That is the one whose
        // work is in flight, so a row may open a page and return the dialog above it, or answer a
        // dialog and return the page beneath it.
        std::function<Route*(LiveTestClosingMidWork&)> open;
    };

private:
    // Declared first, so of the members it is destroyed last, after the window and the clients
    // that send their requests through it.
    std::unique_ptr<FaultProxy> m_proxy;
    std::unique_ptr<WindowLayers> m_window;
    // Answers save dialogs with a fixed path in m_folder. Held as a member so that a test which
    // installs its own dialogs can put these back afterwards.
    std::shared_ptr<AnsweringDialogs> m_files = std::make_shared<AnsweringDialogs>();
    std::unique_ptr<SupabaseAuthRepository> m_auth;
    // Another user, through the proxy too, for the page that creates a workspace.
    std::unique_ptr<SupabaseClient> m_newcomer;
    // This and the workspace repository below are built on *m_newcomer, so they are declared after
    // it and reset before it.
    std::unique_ptr<SupabaseAuthRepository> m_newcomerAuth;
    std::unique_ptr<SupabaseWorkspaceRepository> m_newcomerWorkspaces;
    QTemporaryDir m_folder;
    Seeds m_seeds;
    // Request lines of a load by row name, filled by requestsOfLoad(). The three points of a page
    // share one entry, so the page is measured in one free run rather than three.
    QHash<QString, QList<QByteArray>> m_loadRequests;
    // Engaged in initTestCase and reset in cleanupTestCase, so the seeds, the pages and the
    // expected months all read the same day between the two.
    std::optional<ClockOverride> m_clock;

    Navigator* navigator() const { return m_window->navigator(); }

    template <class P>
    P* push(std::unique_ptr<P> page)
    {
        // Taken before the move empties the unique_ptr. The navigator owns the page from then on,
        // so the pointer is good only until the route is closed; tests that look at it after
        // closing keep it in a QPointer.
        P* shown = page.get();
        navigator()->push<bool>(std::move(page));
        return shown;
    }
    // Opens `page` and waits until its load has ended.
    template <class P>
    P* pushLoaded(std::unique_ptr<P> page)
    {
        // The leading :: is needed because this member hides the free function of the same name;
        // without it the call would be looked up in the class alone and not fit its one parameter.
        return ::pushLoaded(*m_window, std::move(page));
    }
    template <class D>
    D* topDialog() const
    {
        // Gives the top route as a D. Rows whose dialog comes up only after some work poll this
        // until it is no longer null; the others call it straight after the click that opens the
        // dialog.
        return topRouteAs<D>(*m_window);
    }
    // With nothing let through, the very next request is the one held. Call it after the page's
    // own reads and any seeding are done, directly before the save starts; called earlier, it
    // would catch one of those requests instead.
    void holdSubmit() { m_proxy->holdAfter(0); }

    static const std::map<QString, Row>& rows();
    void seed();
    QString addReadyMeteredUnit();
    // A new active tenancy of its own, for a row whose save ends it: its tenant row and its unit.
    std::pair<Tenant, RentalUnit> addTenancyToEnd();
    // The rent page of the seeded tenancy, loaded.
    TenancyRentScreen* pushRentPage();
    QList<QByteArray> requestsOfLoad(const QString& name, const Row& row);
    void closeEverything() { ::closeEverything(*m_window); }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(*qApp);
        Spinner::setAnimationsEnabled(false);
        FileDialogs::setCurrent(m_files);
        m_files->answer = m_folder.filePath(QStringLiteral("export.bin"));
        // The proxy has to exist before the sign-in below, because the shared client is given the
        // proxy's address instead of the back end's. A client made with the direct address could
        // never be held.
        m_proxy = std::make_unique<FaultProxy>(QUrl(LocalBackend::url()));
        LiveSignIn::startShared(m_proxy->url());
        // Must precede seed(), whose months all come from monthStart() and so from this clock.
        // Otherwise bills and payments could fall in another month than the one the pages take as
        // current.
        m_clock.emplace(ProgramClock::onBusinessDay());
        seed();
        m_auth = std::make_unique<SupabaseAuthRepository>(SupabaseInitializer::client());
        // Goes through the same proxy as the shared client, so holdSubmit() catches this user's
        // requests too.
        m_newcomer = LiveSignIn::newUserClient(QStringLiteral("closing-newcomer"), nullptr, m_proxy->url());
        m_newcomerAuth = std::make_unique<SupabaseAuthRepository>(*m_newcomer);
        m_newcomerWorkspaces = std::make_unique<SupabaseWorkspaceRepository>(*m_newcomer);
        m_window = pageTestWindow(QSize(1100, 800));
    }

    void cleanupTestCase()
    {
        // The window goes first, since its pages may still refer to the repositories and clients.
        // After it the newcomer's repositories go before the client they were built on.
        m_window.reset();
        m_newcomerWorkspaces.reset();
        m_newcomerAuth.reset();
        m_newcomer.reset();
        FileDialogs::setCurrent(nullptr);
        m_clock.reset();
    }

    void cleanup()
    {
        // Qt Test calls cleanup() after each data row, also when a check failed and the test
        // returned early. The release comes first, so that no request stays held into the next
        // row.
        m_proxy->release();
        closeEverything();
        // The sign-out of the settings page ran to its end: sign in again for the rows after it.
        if (!SupabaseInitializer::client().auth().currentUser())
            LiveSignIn::signInShared(m_seeds.email);
    }

    void closingAPageOrDialogMidWork_data()
    {
        // Only the row's name travels through the data table; the test function looks the opener
        // up again in rows().
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("point");
        // Load rows are all added before submit rows, so the pages are measured before any save of
        // this table changes the data. Within each group the order is that of the map's sorted
        // names, not the order in which the table is written.
        for (const auto& [name, row] : rows()) {
            if (row.work == Row::Work::load) {
                // A load with a single request still gets three rows; all of them hold that same
                // request, but the second one closes the page by popping every route instead of
                // dismissing it.
                for (const char* point : {"first read", "second read", "last read"})
                    QTest::addRow("%s at its %s", qPrintable(name), point) << name << QString::fromLatin1(point);
            }
        }
        // A submit has one point only: its first request after holdSubmit(). Later requests of the
        // same save are not held.
        for (const auto& [name, row] : rows()) {
            if (row.work == Row::Work::submit)
                QTest::addRow("%s while it saves", qPrintable(name)) << name << QStringLiteral("save");
        }
    }

    void closingAPageOrDialogMidWork()
    {
        QFETCH(QString, name);
        QFETCH(QString, point);
        const Row& row = rows().at(name);
        // A precondition for the counts below: a task left over from an earlier row would make the
        // live count positive without this page, or keep it from falling to 0 at the end.
        QVERIFY(noWorkLeft());
        if (row.work == Row::Work::load) {
            // The request to hold is named by its request line, not counted: a request sent again
            // on a new connection (its idle one closed under it) reaches the proxy twice, and reads
            // sent side by side may arrive in another order.
            const QList<QByteArray> requests = requestsOfLoad(name, row);
            QVERIFY2(!requests.isEmpty(), "a load makes at least one request");
            // The first read needs no name, as whichever request arrives first is the one wanted.
            // For requests A, B, C the second read holds B and the last holds C. If there is only
            // A, value(1, first) falls back to A and last() is A as well.
            if (point.startsWith(QLatin1String("first")))
                m_proxy->holdAfter(0);
            else if (point.startsWith(QLatin1String("second")))
                m_proxy->holdFirstMatching(requests.value(1, requests.first()));
            else
                m_proxy->holdFirstMatching(requests.last());
        }
        // A QPointer turns null when its object is destroyed, which is how the test sees below
        // that the route was really freed. A raw pointer would only dangle.
        QPointer<Route> route = row.open(*this);
        QVERIFY(route);
        // Without this wait the route could be closed before its request was sent, and the row
        // would pass without having closed anything mid-work.
        QVERIFY2(waitUntil([this] { return m_proxy->isHolding(); }), "the work sent the request to hold");
        QVERIFY(TaskScope::liveTaskCount() > 0);

        // A save blocks its own dismissal, and the pop of every route (a sign-out) closes it anyway;
        // a load's page is left with its back button.
        if (point == QLatin1String("save") || point.startsWith(QLatin1String("second")))
            navigator()->popUntilFirst();
        else
            route->dismiss();
        // The route may still be read here because closing it only posts its deletion; the next
        // line carries that deletion out.
        QVERIFY(!route->isShown());
        // Deletes what deleteLater() has queued, now and not at some later turn of the event loop.
        // Without it the page could still be alive when the answer arrives, and the row would
        // prove nothing about freed memory.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(!route, "the closed route is freed before its answer comes back");

        // From here the suspended work is resumed or dropped with its page already gone. The count
        // must come down to 0 by itself; a task still waiting after that shows up as a timeout of
        // the wait.
        m_proxy->release();
        QVERIFY2(waitUntil(noWorkLeft), "no work is left once the held answer is back");
    }

    // The meter-reading queue reads a unit's configurations and then its bills through repositories
    // of the page: closing it between the two reads ends the load without calling into the freed
    // page's repositories.
    void closingMeterReadingsBetweenAUnitsConfigurationAndItsBills()
    {
        // Armed before the page is pushed, because pushing starts the load. The start of the
        // request line is enough to pick the bills request, so the configuration read before it
        // goes through and the page stands exactly between the two.
        m_proxy->holdFirstMatching("GET /rest/v1/utility_charges");
        QPointer<Route> page = push(std::make_unique<MeterReadingQueueScreen>());
        QVERIFY(waitUntil([this] { return m_proxy->isHolding(); }));
        page->dismiss();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!page);
        m_proxy->release();
        QVERIFY(waitUntil(noWorkLeft));
    }

    // After a quick reading the queue refreshes the unit's entry; closing the queue meanwhile ends
    // the refresh and the walk.
    void closingMeterReadingsWhileItRefreshesAnEntry()
    {
        // A unit of its own, so the reading saved here does not add a bill to the seeded unit,
        // whose last bill other rows pass on. It has to exist before the queue loads, or the queue
        // would not list it.
        const QString unitId = addReadyMeteredUnit();
        QPointer<MeterReadingQueueScreen> queue = pushLoaded(std::make_unique<MeterReadingQueueScreen>());
        QCOMPARE(queue->loadStatus(), MeterReadingQueueScreen::LoadStatus::loaded);
        AppButton* enter = nullptr;
        // The queue may list other units, the seeded one among them, so the button is taken from
        // the row whose unitId property is the new unit's.
        for (QWidget* row : queue->findChildren<QWidget*>(QStringLiteral("queueRow"))) {
            if (row->property("unitId").toString() == unitId)
                enter = row->findChild<AppButton*>(QStringLiteral("rowAction"));
        }
        QVERIFY(enter);
        // Confirms the entry is ready for a reading, so that the click leads to the quick reading
        // page awaited below.
        QCOMPARE(enter->text(), QStringLiteral("Enter Reading"));
        enter->click();
        QuickMeterReadingScreen* quick = nullptr;
        QVERIFY(waitUntil([&] { return (quick = qobject_cast<QuickMeterReadingScreen*>(navigator()->topRoute())); }));
        // The last bill ended at 1200500 thousandths, that is 1200.5, so 1250 is a forward
        // reading.
        quick->readingField()->setText(QStringLiteral("1250"));
        // Armed after the queue has loaded, and for a GET, so the request that stores the reading
        // passes and the hold falls on the re-reading of the bills that follows it.
        m_proxy->holdFirstMatching("GET /rest/v1/utility_charges");
        quick->saveButton()->click();
        QVERIFY(waitUntil([this] { return m_proxy->isHolding(); }));
        // The quick reading page has closed itself by now, so the request being held belongs to
        // the queue's refresh and the queue is the page to close.
        QCOMPARE(navigator()->topRoute(), queue.data());
        navigator()->popUntilFirst();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!queue);
        m_proxy->release();
        QVERIFY(waitUntil(noWorkLeft));
    }

    // The export of a report already in the save dialog still writes its file when the page has
    // closed meanwhile; nothing reaches the page.
    void anExportInTheSaveDialogStillWritesItsFile()
    {
        // Replaces the dialogs that answer at once. Nothing is held at the proxy in this test; the
        // export is stopped by the unanswered dialog instead.
        auto dialogs = std::make_shared<PendingSaveDialogs>();
        FileDialogs::setCurrent(dialogs);
        // Waiting for the load first means that the only work left when the page closes is the
        // export itself.
        QPointer<ReportDetailScreen> page = pushLoaded(std::make_unique<ReportDetailScreen>(
            ReportArea::paymentsAndAllocations, ReportExportFunction(&exportReport)));
        page->formatPicker()->chip(ExportFormat::csv)->click();
        page->generateButton()->button()->click();
        // Once the dialog has been asked, the export is suspended inside it, and the page can be
        // closed around it.
        QVERIFY(waitUntil([&] { return dialogs->asked; }));
        page->dismiss();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!page);
        const QString path = m_folder.filePath(QStringLiteral("closed-page.csv"));
        // Resumes the export after its page has been freed; what it still needs to write the file
        // must therefore not live in the page.
        dialogs->answer.complete(path);
        QVERIFY(waitUntil(noWorkLeft));
        // Put back before the last check, so a missing or empty file fails this test without
        // leaving the pending dialogs in place for the next one.
        FileDialogs::setCurrent(m_files);
        // QFile gives size 0 for a file that does not exist, so this one check covers both a file
        // never written and one left empty.
        QVERIFY(QFile(path).size() > 0);
    }

    // The program closes while the gate, the shell and the dashboard load: its work ends with it at
    // once, the held answer never coming back.
    void closingTheProgramMidLoad_data()
    {
        QTest::addColumn<int>("passed");
        // The number of requests let through before one is held: 0 holds the program's first
        // request, 4 its fifth. Closing thus falls at different depths of the start-up.
        for (int passed : {0, 1, 2, 4})
            QTest::addRow("after %d requests", passed) << passed;
    }

    void closingTheProgramMidLoad()
    {
        QFETCH(int, passed);
        // Armed before the program is built, since its requests are counted from the very first.
        m_proxy->holdAfter(passed);
        std::unique_ptr<UlmoraApp> program = UlmoraApp::build();
        program->show();
        QVERIFY2(waitUntil([this] { return m_proxy->isHolding(); }), "the program sent the request to hold");
        QVERIFY(TaskScope::liveTaskCount() > 0);
        program.reset();
        // Compared directly, without waitUntil: the tasks must have ended by the time the
        // destructor returns. The request is still held here, and cleanup() releases it
        // afterwards.
        QCOMPARE(TaskScope::liveTaskCount(), 0);
    }
};

std::pair<Tenant, RentalUnit> LiveTestClosingMidWork::addTenancyToEnd()
{
    SupabaseClient& client = SupabaseInitializer::client();
    const auto tenancy = LedgerSeed::addTenancy(m_seeds.workspaceId, monthStart(3), 900000, 1);
    std::pair<Tenant, RentalUnit> found;
    // The seeding call returns ids, while the pages want a Tenant, so the list is read and matched
    // by its active tenancy. If nothing matched, `first` would stay a default Tenant.
    for (const Tenant& tenant : awaitTask(SupabaseTenantRepository(client).getTenants(m_seeds.workspaceId))) {
        if (tenant.activeTenancyId == tenancy.tenancyId)
            found.first = tenant;
    }
    // Read after the tenancy was added, so that the unit carries it. The result is dereferenced
    // without a check, which relies on the unit having just been created.
    found.second = *awaitTask(SupabaseUnitRepository(client).getUnit(tenancy.unitId));
    return found;
}

TenancyRentScreen* LiveTestClosingMidWork::pushRentPage()
{
    // The share callback reports success at once without sharing anything, as the rows that use
    // this page only press its charge, fee and payment buttons.
    return pushLoaded(std::make_unique<TenancyRentScreen>(
        m_seeds.workspaceId, m_seeds.tenant,
        [](QString) -> QCoro::Task<DueShareOutcome> { co_return DueShareOutcome::shared; }));
}

// The requests a page's load makes, each once, in the order they came in a run without holding.
QList<QByteArray> LiveTestClosingMidWork::requestsOfLoad(const QString& name, const Row& row)
{
    // The lines recorded at a row's first point serve its other points too, so they must not
    // depend on anything that changes from one opening of the page to the next.
    if (const auto known = m_loadRequests.constFind(name); known != m_loadRequests.constEnd())
        return *known;
    // Empties the proxy's record of earlier traffic, such as seeding or the row before, so that
    // what is taken below belongs to this load alone.
    m_proxy->takeRequestLines();
    QPointer<Route> route = row.open(*this);
    // A load that does not finish gives an empty list, which the caller reports as a failure.
    // Nothing is cached then, so the next point of the row tries again.
    if (!waitUntil(noWorkLeft))
        return {};
    QList<QByteArray> requests;
    // A repeated line is kept at its first place only: A, B, A, C becomes A, B, C. A request
    // resent on a new connection therefore does not shift which one counts as the second or the
    // last.
    for (const QByteArray& line : m_proxy->takeRequestLines()) {
        if (!requests.contains(line))
            requests.append(line);
    }
    // The measured page has to go before the caller opens the row again, or two copies of it would
    // be on the navigator.
    closeEverything();
    m_loadRequests.insert(name, requests);
    return requests;
}

void LiveTestClosingMidWork::seed()
{
    const LiveSignIn::Owner owner =
        LiveSignIn::sharedOwner(QStringLiteral("closing-mid-work"), QStringLiteral("Closing rentals"));
    m_seeds.email = owner.email;
    m_seeds.workspaceId = owner.workspaceId;
    const QString ws = owner.workspaceId;
    // The shared client already goes through the proxy, which holds nothing at this stage, so the
    // seeding requests pass freely.
    SupabaseClient& client = SupabaseInitializer::client();

    // An active tenancy with this month's rent paid, metered electricity billed last month, and a
    // vacant unit.
    const auto tenancy = LedgerSeed::addTenancy(ws, monthStart(6), 1500000, 1);
    LedgerSeed::addVacantUnit(ws);
    SupabaseRentChargeRepository rentCharges(client);
    SupabasePaymentRepository payments(client);
    const RentCharge rent = awaitTask(rentCharges.createRentCharge(ws, tenancy.tenancyId, 1500000, monthStart(0)));
    // The whole 1500000 is allocated to the rent charge just created, so no part of the payment is
    // left over. The allocation needs the charge's id, hence the charge comes first.
    m_seeds.payment = awaitTask(payments.recordPaymentWithAllocations(
        ws, tenancy.tenancyId, 1500000, PaymentMethod::upi, QDateTime(monthStart(0), QTime(9, 0)), std::nullopt,
        {{PayableChargeType::rent, rent.id, 1500000}}));
    SupabaseUtilityConfigRepository configs(client);
    SupabaseUtilityChargeRepository bills(client);
    m_seeds.meter =
        awaitTask(configs.createConfig(ws, tenancy.unitId, UtilityType::electricity, UtilityBillingMode::metered,
                                       QStringLiteral("M-1"), qint64(850), std::nullopt, std::nullopt));
    const QDate lastMonth = monthStart(1);
    // The amount follows from the readings and the rate: (1200500 - 1000000) / 1000 = 200.5 units,
    // times 850 gives 170425. Billing last month leaves the current month open for a new reading.
    m_seeds.lastBill = awaitTask(bills.createCharge(
        ws, tenancy.unitId, tenancy.tenancyId, UtilityType::electricity, UtilityBillingMode::metered, lastMonth,
        utilityBillingPeriodEnd(lastMonth), qint64(1000000), qint64(1200500), qint64(850), std::nullopt, 170425));

    // A tenancy paid ahead and moved out of on the first of the month leaves a credit.
    const auto ended = LedgerSeed::addTenancy(ws, monthStart(2), 3100000, 1);
    const RentCharge ahead = awaitTask(rentCharges.createRentCharge(ws, ended.tenancyId, 3100000, monthStart(0)));
    awaitTask(payments.recordPaymentWithAllocations(ws, ended.tenancyId, 3100000, PaymentMethod::bank,
                                                    QDateTime(monthStart(0), QTime(10, 0)), std::nullopt,
                                                    {{PayableChargeType::rent, ahead.id, 3100000}}));
    SupabaseTenancySettlementRepository settlements(client);
    // Settled only after the payment is recorded, because the credit comes from this month's rent
    // already being paid when the tenancy ends on the month's first day.
    awaitTask(settlements.settleMoveOut(ws, ended.tenancyId, monthStart(0), {}));
    m_seeds.creditTenancyId = ended.tenancyId;

    SupabaseTenantRepository tenants(client);
    // Read at the end, so the stored Tenant reflects the rent charge and the payment made above,
    // as a page listing it would show.
    for (const Tenant& tenant : awaitTask(tenants.getTenants(ws))) {
        if (tenant.activeTenancyId == tenancy.tenancyId)
            m_seeds.tenant = tenant;
    }
    SupabaseUnitRepository units(client);
    // Its activeTenancyId is what the quick meter reading row passes to its submit handler, so the
    // unit must be read after the tenancy has been added.
    m_seeds.unit = *awaitTask(units.getUnit(tenancy.unitId));
}

// A new occupied unit whose metered electricity was billed last month: ready for a quick reading.
QString LiveTestClosingMidWork::addReadyMeteredUnit()
{
    SupabaseClient& client = SupabaseInitializer::client();
    const QString ws = m_seeds.workspaceId;
    const auto tenancy = LedgerSeed::addTenancy(ws, monthStart(6), 1000000, 1);
    // The unit needs both this configuration and the bill below: the queue's entry is read from a
    // unit's configurations and then its bills.
    awaitTask(SupabaseUtilityConfigRepository(client).createConfig(ws, tenancy.unitId, UtilityType::electricity,
                                                                   UtilityBillingMode::metered, QStringLiteral("M-2"),
                                                                   qint64(850), std::nullopt, std::nullopt));
    const QDate lastMonth = monthStart(1);
    awaitTask(SupabaseUtilityChargeRepository(client).createCharge(
        ws, tenancy.unitId, tenancy.tenancyId, UtilityType::electricity, UtilityBillingMode::metered, lastMonth,
        utilityBillingPeriodEnd(lastMonth), qint64(1000000), qint64(1200500), qint64(850), std::nullopt, 170425));
    return tenancy.unitId;
}

const std::map<QString, LiveTestClosingMidWork::Row>& LiveTestClosingMidWork::rows()
{
    using Work = Row::Work;
    using T = LiveTestClosingMidWork;
    // Built on the first call and kept, so references into it stay good for the whole run. The
    // openers take the test object as an argument and read its seeds when they are called, not
    // when the table is built.
    static const std::map<QString, Row> table{
        // Pages and their loads.
        {QStringLiteral("shell"), {Work::load, [](T& t) -> Route* { return t.push(std::make_unique<AppShell>()); }}},
        {QStringLiteral("dashboard"),
         {Work::load, [](T& t) -> Route* { return t.push(std::make_unique<DashboardScreen>()); }}},
        {QStringLiteral("properties"),
         {Work::load, [](T& t) -> Route* { return t.push(std::make_unique<PropertiesScreen>()); }}},
        {QStringLiteral("tenants"),
         {Work::load, [](T& t) -> Route* { return t.push(std::make_unique<TenantsScreen>()); }}},
        {QStringLiteral("rent overview"),
         {Work::load, [](T& t) -> Route* { return t.push(std::make_unique<RentScreen>()); }}},
        {QStringLiteral("report"),
         {Work::load,
          [](T& t) -> Route* {
              // The export function is handed over but not reached in this row, which only loads
              // the page; the "report export" row presses the button.
              return t.push(std::make_unique<ReportDetailScreen>(ReportArea::paymentsAndAllocations,
                                                                 ReportExportFunction(&exportReport)));
          }}},
        {QStringLiteral("backup"),
         {Work::load,
          [](T& t) -> Route* {
              return t.push(std::make_unique<BackupDataScreen>(ReportExportFunction(&exportReport), &pickBackupFile));
          }}},
        {QStringLiteral("meter readings"),
         {Work::load, [](T& t) -> Route* { return t.push(std::make_unique<MeterReadingQueueScreen>()); }}},
        {QStringLiteral("unit utilities"),
         {Work::load, [](T& t) -> Route* { return t.push(std::make_unique<UnitUtilitiesScreen>(t.m_seeds.unit)); }}},
        {QStringLiteral("payment details"),
         {Work::load,
          [](T& t) -> Route* {
              return t.push(std::make_unique<PaymentDetailsScreen>(t.m_seeds.payment, nullptr, nullptr, std::nullopt));
          }}},
        {QStringLiteral("closed tenancies"),
         {Work::load,
          [](T& t) -> Route* {
              return t.push(std::make_unique<ClosedTenanciesWithBalanceScreen>(t.m_seeds.workspaceId));
          }}},
        {QStringLiteral("tenant credits"),
         {Work::load,
          [](T& t) -> Route* { return t.push(std::make_unique<TenantCreditsScreen>(t.m_seeds.workspaceId)); }}},
        {QStringLiteral("tenant credit"),
         {Work::load,
          [](T& t) -> Route* {
              return t.push(std::make_unique<TenantCreditDetailScreen>(t.m_seeds.workspaceId, t.m_seeds.creditTenancyId,
                                                                       QStringLiteral("A"), QStringLiteral("B"),
                                                                       QStringLiteral("C")));
          }}},
        {QStringLiteral("security deposit"),
         {Work::load,
          [](T& t) -> Route* { return t.push(std::make_unique<UnitSecurityDepositScreen>(t.m_seeds.unit)); }}},
        {QStringLiteral("units"), {Work::load, [](T& t) -> Route* { return t.push(std::make_unique<UnitsScreen>()); }}},
        {QStringLiteral("tenancy rent"),
         {Work::load,
          [](T& t) -> Route* {
              // The same page as pushRentPage() opens, but pushed without waiting, since here the
              // load itself is what gets held.
              return t.push(std::make_unique<TenancyRentScreen>(
                  t.m_seeds.workspaceId, t.m_seeds.tenant,
                  [](QString) -> QCoro::Task<DueShareOutcome> { co_return DueShareOutcome::shared; }));
          }}},
        {QStringLiteral("move-out settlement"),
         {Work::load,
          [](T& t) -> Route* {
              // Opening the settlement ends nothing, so the seeded tenant can be used here. The
              // row that confirms a settlement makes a tenancy of its own.
              return t.push(std::make_unique<MoveOutSettlementScreen>(t.m_seeds.workspaceId, t.m_seeds.tenant));
          }}},

        // Pages and dialogs while they save.
        {QStringLiteral("report export"),
         {Work::submit,
          [](T& t) -> Route* {
              // The page is loaded to the end first; otherwise holdSubmit() would catch one of its
              // reads and not the export's first request.
              auto* page = t.pushLoaded(std::make_unique<ReportDetailScreen>(ReportArea::paymentsAndAllocations,
                                                                             ReportExportFunction(&exportReport)));
              page->formatPicker()->chip(ExportFormat::csv)->click();
              t.holdSubmit();
              page->generateButton()->button()->click();
              return page;
          }}},
        {QStringLiteral("backup download"),
         {Work::submit,
          [](T& t) -> Route* {
              auto* page = t.pushLoaded(
                  std::make_unique<BackupDataScreen>(ReportExportFunction(&exportReport), &pickBackupFile));
              t.holdSubmit();
              page->downloadButton()->click();
              return page;
          }}},
        {QStringLiteral("property form"),
         {Work::submit,
          [](T& t) -> Route* {
              auto* page = t.pushLoaded(std::make_unique<PropertiesScreen>());
              page->addButton()->click();
              // The click opens the dialog without waiting for a request, so it can be taken from
              // the top of the navigator at once.
              auto* dialog = t.topDialog<PropertyFormDialog>();
              dialog->nameField()->setText(QStringLiteral("Closing House"));
              t.holdSubmit();
              dialog->submitButton()->click();
              // The dialog is returned, not the page under it, because the save runs in the
              // dialog. Popping to the first route closes both.
              return dialog;
          }}},
        {QStringLiteral("tenant form"),
         {Work::submit,
          [](T& t) -> Route* {
              auto* page = t.pushLoaded(std::make_unique<TenantsScreen>());
              page->addButton()->click();
              auto* dialog = t.topDialog<TenantFormDialog>();
              dialog->nameField()->setText(QStringLiteral("Closing Tenant"));
              t.holdSubmit();
              dialog->submitButton()->click();
              return dialog;
          }}},
        {QStringLiteral("utility configuration form"),
         {Work::submit,
          [](T& t) -> Route* {
              auto* page = t.pushLoaded(std::make_unique<UnitUtilitiesScreen>(t.m_seeds.unit));
              // Only electricity is configured for the seeded unit, so asking for water opens the
              // form for a new configuration rather than an edit.
              startOnce<&UnitUtilitiesScreen::setUpOrEditConfig>(*page, UtilityType::water);
              auto* dialog = t.topDialog<UtilityConfigFormDialog>();
              dialog->rateField()->setText(QStringLiteral("12"));
              t.holdSubmit();
              dialog->submitButton()->click();
              return dialog;
          }}},
        {QStringLiteral("utility bill form"),
         {Work::submit,
          [](T& t) -> Route* {
              auto* page = t.pushLoaded(std::make_unique<UnitUtilitiesScreen>(t.m_seeds.unit));
              // Electricity is the type with a configuration and a last bill. The reading typed
              // below, 1300, lies above that bill's closing 1200.5.
              startOnce<&UnitUtilitiesScreen::addBill>(*page, UtilityType::electricity);
              auto* dialog = t.topDialog<UtilityChargeFormDialog>();
              dialog->currentReadingField()->setText(QStringLiteral("1300"));
              t.holdSubmit();
              dialog->submitButton()->click();
              return dialog;
          }}},
        {QStringLiteral("quick meter reading"),
         {Work::submit,
          [](T& t) -> Route* {
              const Seeds& s = t.m_seeds;
              // Handed on as a shared pointer because this opener returns while the save is still
              // in flight; a repository that lived only as its local object would be gone by then.
              auto charges = std::make_shared<SupabaseUtilityChargeRepository>(SupabaseInitializer::client());
              // The meter and its last bill come in as arguments from the seeds, so the row fills
              // in the reading without waiting for a load.
              auto* page = t.push(std::make_unique<QuickMeterReadingScreen>(
                  s.unit, UtilityType::electricity, s.meter, s.lastBill,
                  utilityChargeSubmitHandler(charges, s.workspaceId, s.unit.id, s.unit.activeTenancyId,
                                             UtilityType::electricity, UtilityBillingMode::metered)));
              page->readingField()->setText(QStringLiteral("1300"));
              t.holdSubmit();
              page->saveButton()->click();
              return page;
          }}},
        {QStringLiteral("security deposit set-up"),
         {Work::submit,
          [](T& t) -> Route* {
              auto* page = t.pushLoaded(std::make_unique<UnitSecurityDepositScreen>(t.m_seeds.unit));
              page->findChild<AppButton*>(QStringLiteral("setUpButton"))->click();
              auto* dialog = t.topDialog<SecurityDepositSetupDialog>();
              dialog->amountField()->setText(QStringLiteral("20000"));
              t.holdSubmit();
              dialog->submit();
              return dialog;
          }}},
        {QStringLiteral("tenant credit refund"),
         {Work::submit,
          [](T& t) -> Route* {
              auto* page = t.pushLoaded(std::make_unique<TenantCreditDetailScreen>(
                  t.m_seeds.workspaceId, t.m_seeds.creditTenancyId, QStringLiteral("A"), QStringLiteral("B"),
                  QStringLiteral("C")));
              page->findChild<AppButton*>(QStringLiteral("refundButton"))->click();
              auto* dialog = t.topDialog<TenantCreditRefundDialog>();
              dialog->amountField()->setText(QStringLiteral("1"));
              t.holdSubmit();
              dialog->submit();
              return dialog;
          }}},
        {QStringLiteral("unit form"),
         {Work::submit,
          [](T& t) -> Route* {
              auto* page = t.pushLoaded(std::make_unique<UnitsScreen>());
              page->addButton()->click();
              auto* dialog = t.topDialog<UnitFormDialog>();
              // Takes the first property in the list; there is one, as seed() has added units to
              // the workspace.
              dialog->propertyBox()->comboBox()->setCurrentIndex(0);
              dialog->labelField()->setText(QStringLiteral("Closing 9"));
              dialog->rentField()->setText(QStringLiteral("9000"));
              t.holdSubmit();
              dialog->submit();
              return dialog;
          }}},
        {QStringLiteral("tenancy end"),
         {Work::submit,
          [](T& t) -> Route* {
              // This save would end the tenancy, so it gets a new one and the seeded tenancy stays
              // active for the other rows. It is made before the units page loads, and before the
              // hold, which would otherwise catch one of its own requests.
              const RentalUnit unit = t.addTenancyToEnd().second;
              auto* page = t.pushLoaded(std::make_unique<UnitsScreen>());
              startOnce<&UnitsScreen::tapUnit>(*page, unit);
              TenancyDetailsDialog* dialog = nullptr;
              // The dialog is not there right after the tap, so it is polled for. The hold is
              // armed only once it is up, so the work that opens it cannot use up the hold.
              waitUntil([&] { return (dialog = t.topDialog<TenancyDetailsDialog>()); });
              // Puts the dialog into its confirming state, the step that comes before
              // confirmEnd().
              dialog->setConfirming(true);
              t.holdSubmit();
              dialog->confirmEnd();
              return dialog;
          }}},
        {QStringLiteral("rent charge"),
         {Work::submit,
          [](T& t) -> Route* {
              // The page pointer is not kept: the click puts the dialog on top, and from there the
              // row deals only with the dialog. The three rows that follow work the same way.
              t.pushRentPage()->addRentChargeButton()->click();
              auto* dialog = t.topDialog<AddRentChargeDialog>();
              dialog->amountField()->setText(QStringLiteral("100"));
              t.holdSubmit();
              dialog->submit();
              return dialog;
          }}},
        {QStringLiteral("other charge"),
         {Work::submit,
          [](T& t) -> Route* {
              t.pushRentPage()->addOtherChargeButton()->click();
              auto* dialog = t.topDialog<AddOtherChargeDialog>();
              dialog->descriptionField()->setText(QStringLiteral("Key copy"));
              dialog->amountField()->setText(QStringLiteral("50"));
              t.holdSubmit();
              dialog->submit();
              return dialog;
          }}},
        {QStringLiteral("late fee rule"),
         {Work::submit,
          [](T& t) -> Route* {
              t.pushRentPage()->lateFeeRuleButton()->click();
              auto* dialog = t.topDialog<LateFeeRuleDialog>();
              dialog->valueField()->setText(QStringLiteral("100"));
              dialog->graceField()->setText(QStringLiteral("3"));
              t.holdSubmit();
              dialog->submit();
              return dialog;
          }}},
        {QStringLiteral("record payment"),
         {Work::submit,
          [](T& t) -> Route* {
              t.pushRentPage()->recordPaymentButton()->click();
              auto* dialog = t.topDialog<RecordPaymentDialog>();
              dialog->amountField()->setText(QStringLiteral("10"));
              t.holdSubmit();
              dialog->submit();
              return dialog;
          }}},
        {QStringLiteral("move-out settlement confirm"),
         {Work::submit,
          [](T& t) -> Route* {
              // A tenancy of its own again, because a confirmed settlement would move the seeded
              // tenant out.
              const Tenant tenant = t.addTenancyToEnd().first;
              auto* page = t.pushLoaded(std::make_unique<MoveOutSettlementScreen>(t.m_seeds.workspaceId, tenant));
              page->findChild<AppButton*>(QStringLiteral("confirmSettlementButton"))->click();
              ConfirmDialog* dialog = nullptr;
              waitUntil([&] { return (dialog = t.topDialog<ConfirmDialog>()); });
              t.holdSubmit();
              // Answers the confirmation with yes. That closes the dialog and lets the page go on
              // to send the settlement, so the page is what the row returns.
              dialog->closeWith(true);
              return page;
          }}},
        {QStringLiteral("sign in"),
         {Work::submit,
          [](T& t) -> Route* {
              // The callbacks do nothing, so even a sign-in that succeeds opens no further page in
              // the test window.
              auto* page = t.push(std::make_unique<SignInScreen>(
                  *t.m_auth, [] {}, [] {}, QString()));
              page->findChild<AppTextField*>(QStringLiteral("emailField"))->setText(t.m_seeds.email);
              page->findChild<AppTextField*>(QStringLiteral("passwordField"))
                  ->setText(QString::fromLatin1(LiveSignIn::kPassword));
              t.holdSubmit();
              page->submitButton()->click();
              return page;
          }}},
        {QStringLiteral("forgot password"),
         {Work::submit,
          [](T& t) -> Route* {
              auto* page = t.push(std::make_unique<ForgotPasswordScreen>(
                  *t.m_auth, [](const QString&) {}, [] {}));
              page->findChild<AppTextField*>(QStringLiteral("emailField"))->setText(t.m_seeds.email);
              t.holdSubmit();
              page->submitButton()->click();
              return page;
          }}},
        {QStringLiteral("create account"),
         {Work::submit,
          [](T& t) -> Route* {
              auto* page = t.push(std::make_unique<CreateAccountScreen>(*t.m_auth, [] {}));
              // A fresh address for each sign-up, so that the row does not run into an account
              // made by an earlier run.
              page->findChild<AppTextField*>(QStringLiteral("emailField"))
                  ->setText(LiveClient::uniqueEmail(QStringLiteral("closing-signup")));
              // Leaving out the first letter matches both "password" and "Password", so
              // passwordField and a name such as confirmPasswordField are both filled, and with
              // the same text.
              for (AppTextField* field : page->findChildren<AppTextField*>()) {
                  if (field->objectName().contains(QLatin1String("assword")))
                      field->setText(QString::fromLatin1(LiveSignIn::kPassword));
              }
              t.holdSubmit();
              page->submitButton()->click();
              return page;
          }}},
        {QStringLiteral("reset password"),
         {Work::submit,
          [](T& t) -> Route* {
              auto* page = t.push(std::make_unique<ResetPasswordScreen>(
                  *t.m_auth, t.m_seeds.email, [] {}, [] {}));
              page->findChild<AppTextField*>(QStringLiteral("codeField"))->setText(QStringLiteral("000000"));
              // This field and the confirmation below get the same text, so a mismatch between
              // them cannot stop the submit before it sends its request.
              page->findChild<AppTextField*>(QStringLiteral("newPasswordField"))
                  ->setText(QStringLiteral("another-42x"));
              page->findChild<AppTextField*>(QStringLiteral("confirmPasswordField"))
                  ->setText(QStringLiteral("another-42x"));
              t.holdSubmit();
              page->submitButton()->click();
              return page;
          }}},
        {QStringLiteral("create workspace"),
         {Work::submit,
          [](T& t) -> Route* {
              // The shared owner already has a workspace, so this page is opened for the newcomer,
              // with that user's own repositories.
              auto* page = t.push(std::make_unique<CreateWorkspaceScreen>(*t.m_newcomerWorkspaces, *t.m_newcomerAuth,
                                                                          [](const Workspace&) {}));
              page->findChild<AppTextField*>(QStringLiteral("workspaceNameField"))
                  ->setText(QStringLiteral("Newcomer rentals"));
              t.holdSubmit();
              page->submitButton()->click();
              return page;
          }}},
        {QStringLiteral("settings sign-out"),
         {Work::submit,
          [](T& t) -> Route* {
              auto* page = t.push(std::make_unique<SettingsScreen>());
              t.holdSubmit();
              // Signs out the client that the other rows share. If the sign-out goes through after
              // the release, cleanup() finds no current user and signs in again.
              page->signOutButton()->click();
              return page;
          }}},
    };
    return table;
}

// Makes the application object and runs the private slots in the order they are declared, with
// initTestCase first and cleanupTestCase last. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(LiveTestClosingMidWork)
#include "live_test_closing_mid_work.moc"
