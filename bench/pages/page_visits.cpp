#include "page_visits.h"

#include "app/navigation/app_shell.h"
#include "app/navigation/desktop_shell.h"
#include "app/ulmora_app.h"
#include "core/utils/heap_tuning.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/error_state_card.h"
#include "core/widgets/spinner.h"
#include "features/backup/presentation/backup_data_screen.h"
#include "features/rent/presentation/rent_screen.h"
#include "features/reports/presentation/report_detail_screen.h"
#include "features/reports/presentation/reports_screen.h"
#include "features/reports/presentation/widgets/export_format_picker.h"
#include "features/reports/presentation/widgets/report_area_card.h"
#include "features/reports/presentation/widgets/report_generate_button.h"
#include "features/settings/presentation/settings_screen.h"
#include "platform/files/file_dialogs.h"
#include "platform/supabase/http_transport.h"
#include "platform/ui/navigator.h"
#include "platform/ui/route.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"
#include "production/supabase/supabase_initializer.h"

#include "support/await_task.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

#include <stdexcept>

using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
// How long the window must stay settled to count as settled.
constexpr int kQuietMs = 25;
constexpr std::chrono::minutes kSettleTimeout(10);

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace

// The save dialog answered at once with a path in the bench's folder; it notes when it was asked.
class TimedSaveDialogs : public FileDialogs {
public:
    QString folder;
    std::optional<SteadyClock::time_point> askedAt;
    QString lastPath;

    QCoro::Task<std::optional<QString>> chooseSaveFile(QWidget*, QString suggestedName) override
    {
        askedAt = SteadyClock::now();
        lastPath = folder + QLatin1Char('/') + suggestedName;
        std::optional<QString> chosen = lastPath;
        co_return chosen;
    }
    QCoro::Task<std::optional<QString>> chooseOpenFile(QWidget*, QString, QStringList) override
    {
        co_return std::nullopt;
    }
};

PageVisits::PageVisits(QString workspaceId, QString folder)
    : m_workspaceId(std::move(workspaceId))
    , m_folder(std::move(folder))
    , m_dialogs(std::make_shared<TimedSaveDialogs>())
    , m_window(std::make_unique<UlmoraApp>())
{
    m_dialogs->folder = m_folder;
    FileDialogs::setCurrent(m_dialogs);
    auto* home = new AppShell;
    m_shell = home->shell();
    m_window->setHome(home);
    m_window->resize(kWidth, kHeight);
    m_window->show();
    settle();
}

PageVisits::~PageVisits()
{
    m_window->navigator()->popUntilFirst();
    m_window.reset();
    // The routes are deleted later: let that happen while their repositories' client still exists.
    pump(20);
    FileDialogs::setCurrent(nullptr);
}

void PageVisits::pump(int milliseconds) const
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool PageVisits::busy() const
{
    if (HttpTransport::requestsInFlight() > 0)
        return true;
    for (const Spinner* spinner : m_window->findChildren<Spinner*>()) {
        if (spinner->isVisible())
            return true;
    }
    return false;
}

void PageVisits::failOnErrorShown() const
{
    // A page that failed to load settles quickly too; its time would be no figure of the page.
    for (const ErrorStateCard* card : m_window->findChildren<ErrorStateCard*>()) {
        if (card->isVisible())
            fail(QStringLiteral("A page shows an error: %1").arg(card->message()));
    }
}

PageVisits::Milliseconds PageVisits::timeUntilSettled(const std::function<void()>& action)
{
    const auto start = SteadyClock::now();
    action();
    std::optional<SteadyClock::time_point> quietSince;
    while (true) {
        pump(1);
        if (busy()) {
            quietSince.reset();
        } else if (!quietSince) {
            // Laid out and painted before the moment counts: the rows are on the screen then.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            m_window->repaint();
            quietSince = SteadyClock::now();
        } else if (SteadyClock::now() - *quietSince >= std::chrono::milliseconds(kQuietMs)) {
            failOnErrorShown();
            return *quietSince - start;
        }
        if (SteadyClock::now() - start > kSettleTimeout)
            fail(QStringLiteral("The window did not settle: %1 requests in flight.")
                     .arg(HttpTransport::requestsInFlight()));
    }
}

void PageVisits::settle()
{
    timeUntilSettled([] {});
}

template <class P>
P* PageVisits::shownPage() const
{
    for (P* page : m_window->findChildren<P*>()) {
        if (page->isVisible())
            return page;
    }
    fail(QStringLiteral("The page %1 is not shown.").arg(QString::fromLatin1(P::staticMetaObject.className())));
}

PageVisits::Milliseconds PageVisits::showDestination(AppDestinationId destination)
{
    // Another destination first, so that this one is made afresh; neither of these two reads anything.
    m_shell->select(destination == AppDestinationId::settings ? AppDestinationId::reports : AppDestinationId::settings);
    settle();
    return timeUntilSettled([&] { m_shell->select(destination); });
}

PageVisits::Milliseconds PageVisits::showTenancyRent()
{
    SupabaseTenantRepository tenants(SupabaseInitializer::client());
    const QList<Tenant> all = awaitTask(tenants.getTenants(m_workspaceId), std::chrono::minutes(5));
    if (all.isEmpty())
        fail(QStringLiteral("The workspace has no tenant."));
    const Tenant tenant = all.front();
    return timeUntilSettled(
        [&] { m_window->navigator()->push<bool>(RentScreen::Pages::standard().tenancyRent(m_workspaceId, tenant)); });
}

PageVisits::Milliseconds PageVisits::showRentChargesReport()
{
    m_shell->select(AppDestinationId::reports);
    settle();
    ReportAreaCard* card = nullptr;
    for (ReportAreaCard* candidate : shownPage<ReportsScreen>()->findChildren<ReportAreaCard*>()) {
        if (candidate->area() == ReportArea::rentCharges)
            card = candidate;
    }
    if (!card)
        fail(QStringLiteral("The reports page has no Rent Charges card."));
    return timeUntilSettled([card] { card->press(); });
}

PageVisits::Milliseconds PageVisits::showBackup()
{
    m_shell->select(AppDestinationId::settings);
    settle();
    AppButton* button = shownPage<SettingsScreen>()->backupButton();
    return timeUntilSettled([button] { button->click(); });
}

void PageVisits::leavePushedPage()
{
    Navigator* navigator = m_window->navigator();
    Route* top = navigator->topRoute();
    if (!top)
        fail(QStringLiteral("No page is pushed."));
    top->dismiss();
    settle();
}

void PageVisits::idleUntilFreedMemoryIsReleased()
{
    pump(kFreedMemoryQuietMs + 200);
}

PageVisits::Export PageVisits::runUntil(const std::function<void()>& press,
                                        const std::function<std::optional<bool>()>& outcome,
                                        const std::function<QString()>& message,
                                        const std::function<QString()>& progress)
{
    m_dialogs->askedAt.reset();
    Export result;
    const auto start = SteadyClock::now();
    press();
    std::optional<bool> saved;
    while (!(saved = outcome())) {
        if (progress) {
            const QString text = progress();
            const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[:…]")));
            const QString stage = end < 0 ? text : text.left(end);
            if (!stage.isEmpty() && (result.stages.empty() || result.stages.back().first != stage))
                result.stages.emplace_back(stage, SteadyClock::now() - start);
        }
        pump(1);
        if (SteadyClock::now() - start > kSettleTimeout)
            fail(QStringLiteral("The export did not end."));
    }
    result.untilSaved = SteadyClock::now() - start;
    if (m_dialogs->askedAt)
        result.untilSaveDialog = *m_dialogs->askedAt - start;
    result.saved = *saved;
    result.message = message();
    result.bytes = m_dialogs->askedAt ? QFileInfo(m_dialogs->lastPath).size() : 0;
    settle();
    return result;
}

PageVisits::Export PageVisits::exportRentCharges(ExportFormat format)
{
    showRentChargesReport();
    auto* page = shownPage<ReportDetailScreen>();
    if (page->loadStatus() != ReportDetailScreen::LoadStatus::loaded)
        fail(QStringLiteral("The Rent Charges report page did not load: %1").arg(page->errorText()));
    page->formatPicker()->chip(format)->click();
    const Export result = runUntil([page] { page->generateButton()->button()->click(); },
                                   [page]() -> std::optional<bool> {
                                       switch (page->generateState()) {
                                       case ReportGenerateState::success:
                                           return true;
                                       case ReportGenerateState::failure:
                                           return false;
                                       default:
                                           return std::nullopt;
                                       }
                                   },
                                   [page] { return page->statusMessage().value_or(QString()); });
    leavePushedPage();
    return result;
}

PageVisits::Export PageVisits::downloadBackup()
{
    showBackup();
    auto* page = shownPage<BackupDataScreen>();
    if (page->loadStatus() != BackupDataScreen::LoadStatus::loaded)
        fail(QStringLiteral("The backup page did not load: %1").arg(page->errorText()));
    const Export result =
        runUntil([page] { page->downloadButton()->click(); },
                 [page]() -> std::optional<bool> {
                     switch (page->generateState()) {
                     case BackupDataScreen::GenerateState::success:
                         return true;
                     case BackupDataScreen::GenerateState::failure:
                         return false;
                     default:
                         return std::nullopt;
                     }
                 },
                 [page] { return page->generateMessage(); }, [page] { return page->generateProgressLabel()->text(); });
    leavePushedPage();
    return result;
}
