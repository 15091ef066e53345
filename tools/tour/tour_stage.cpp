#include "tour_stage.h"

#include "app/navigation/app_shell.h"
#include "app/navigation/desktop_shell.h"
#include "app/ulmora_app.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/spinner.h"
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "platform/ui/navigator.h"
#include "platform/ui/overlay.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page.h"
#include "platform/ui/route.h"
#include "platform/ui/snack_bar_host.h"
#include "platform/ui/window_layers.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_tenancy_repository.h"
#include "production/supabase/repositories/supabase_tenant_credit_repository.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"
#include "production/supabase/repositories/supabase_unit_repository.h"
#include "production/supabase/supabase_initializer.h"
#include "support/await_task.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

#include <stdexcept>

namespace {

constexpr int kSettleTimeoutMs = 60000;
// How long the window must stay quiet (nothing in flight, nothing loading) to count as settled: the
// answer to one request may lead to the next one only after a few turns of the event loop.
constexpr int kQuietMs = 25;

[[noreturn]] void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace

TourStage::TourStage(QMap<TourWorkspace, TourAccount> accounts, BackendGate& gate)
    : m_accounts(std::move(accounts))
    , m_gate(gate)
    , m_window(std::make_unique<UlmoraApp>())
{
    m_window->setHome(new QWidget);
    m_window->resize(1280, kHeight);
    m_window->show();
    // The pointer stays out of the window, so that nothing in the pictures shows as hovered.
    QCursor::setPos(QPoint(100000, 100000));
}

TourStage::~TourStage()
{
    m_gate.setMode(BackendGate::Mode::pass);
    if (m_window)
        m_window->navigator()->popUntilFirst();
    m_window.reset();
    // The routes are deleted later: let that happen while their repositories' client still exists.
    pump(20);
}

void TourStage::pump(int milliseconds) const
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void TourStage::reset()
{
    m_gate.setMode(BackendGate::Mode::pass);
    // What was held back goes through and is answered before its page closes: the tour looks at
    // pages, not at pages closed in the middle of a load.
    settle();
    m_window->navigator()->popUntilFirst();
    // A notice of the state before does not show in this one.
    SnackBarHost* notices = m_window->layers()->snackBars();
    while (notices->isShowingMessage())
        notices->dismissCurrent();
    pump(1);
}

void TourStage::resize(int width)
{
    m_window->resize(width, kHeight);
    // Layouts answer a resize over a few turns: the window, then every layout that asked again.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

bool TourStage::loadingShown() const
{
    for (const Spinner* spinner : m_window->findChildren<Spinner*>()) {
        if (spinner->isVisible())
            return true;
    }
    return false;
}

void TourStage::settle()
{
    QElapsedTimer total;
    total.start();
    QElapsedTimer quiet;
    bool quietRunning = false;
    while (true) {
        pump(5);
        // A request counts from its sending until its sender has the answer, so an answer that
        // has passed the gate but not yet reached its page still keeps the window unsettled.
        const bool busy = m_gate.requestsInFlight() > 0 || HttpTransport::requestsInFlight() > 0 || loadingShown();
        if (busy) {
            quietRunning = false;
        } else if (!quietRunning) {
            quiet.start();
            quietRunning = true;
        } else if (quiet.elapsed() >= kQuietMs) {
            return;
        }
        if (total.elapsed() > kSettleTimeoutMs)
            fail(QStringLiteral("The window did not settle: %1 requests in flight.").arg(m_gate.requestsInFlight()));
    }
}

void TourStage::waitFor(BackendGate::Mode mode)
{
    if (mode != BackendGate::Mode::hold) {
        settle();
        return;
    }
    QElapsedTimer total;
    total.start();
    while (m_gate.heldRequests() == 0 || !loadingShown()) {
        pump(5);
        if (total.elapsed() > kSettleTimeoutMs)
            fail(QStringLiteral("No request of the page came to be held."));
    }
    pump(kQuietMs);
}

void TourStage::signIn(TourWorkspace workspace)
{
    if (m_signedIn == workspace && m_shell)
        return;
    reset();
    // The old shell and its pages go before their user signs out.
    m_window->setHome(new QWidget);
    m_shell = nullptr;
    pump(1);
    SupabaseClient& client = SupabaseInitializer::client();
    if (client.auth().currentUser())
        awaitTask(client.auth().signOut());
    const TourAccount& account = m_accounts.value(workspace);
    awaitTask(client.auth().signInWithPassword(account.email, account.password));
    m_signedIn = workspace;
    auto* home = new AppShell;
    m_shell = home->shell();
    m_window->setHome(home);
    settle();
}

void TourStage::enter(const TourState& state)
{
    reset();
    if (state.workspace)
        signIn(*state.workspace);
    state.open(*this);
}

Page* TourStage::showDestination(AppDestinationId destination, BackendGate::Mode mode)
{
    if (!m_shell)
        fail(QStringLiteral("No workspace is signed in."));
    reset();
    // Another destination first, so that this one is made afresh (neither of these loads anything).
    m_shell->select(destination == AppDestinationId::settings ? AppDestinationId::reports : AppDestinationId::settings);
    pump(1);
    m_gate.setMode(mode);
    m_shell->select(destination);
    waitFor(mode);
    return m_shell->currentPage();
}

void TourStage::open(const std::function<void()>& action, BackendGate::Mode mode)
{
    settle();
    m_gate.setMode(mode);
    action();
    waitFor(mode);
}

Page* TourStage::push(const std::function<std::unique_ptr<Page>()>& make, BackendGate::Mode mode)
{
    Page* shown = nullptr;
    open(
        [&] {
            std::unique_ptr<Page> page = make();
            shown = page.get();
            m_window->navigator()->push<bool>(std::move(page));
        },
        mode);
    return shown;
}

Page* TourStage::showAlone(std::unique_ptr<Page> page)
{
    reset();
    Page* shown = page.release();
    m_window->setHome(shown);
    m_shell = nullptr;
    settle();
    return shown;
}

DesktopShell* TourStage::shell() const
{
    return m_shell;
}

QScrollArea* TourStage::pageScrollArea() const
{
    if (topOverlay())
        return nullptr;
    QScrollArea* tallest = nullptr;
    for (QScrollArea* area : topRoute()->findChildren<QScrollArea*>()) {
        if (area->isVisible() && area->verticalScrollBar()->maximum() > 0 &&
            (!tallest || area->height() > tallest->height()))
            tallest = area;
    }
    return tallest;
}

Route* TourStage::topRoute() const
{
    Navigator* navigator = m_window->navigator();
    if (Route* top = navigator->topRoute())
        return top;
    return qobject_cast<Route*>(navigator->home());
}

Overlay* TourStage::topOverlay() const
{
    return m_window->layers()->overlays()->topOverlay();
}

QWidget* TourStage::find(const QString& name) const
{
    QWidget* root = topRoute();
    if (!root)
        root = m_window.get();
    for (QWidget* candidate : root->findChildren<QWidget*>(name)) {
        if (candidate->isVisible())
            return candidate;
    }
    fail(QStringLiteral("No widget named %1 is shown.").arg(name));
}

QAbstractButton* TourStage::button(const QString& text) const
{
    for (QAbstractButton* candidate : topRoute()->findChildren<QAbstractButton*>()) {
        if (candidate->isVisible() && candidate->text() == text)
            return candidate;
    }
    fail(QStringLiteral("No button “%1” is shown.").arg(text));
}

void TourStage::failWrongType(const QString& name)
{
    fail(QStringLiteral("The widget named %1 is not of the kind the tour expects.").arg(name));
}

void TourStage::press(QWidget* widget)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->click();
    } else {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        QAccessibleActionInterface* actions = accessible ? accessible->actionInterface() : nullptr;
        if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
            fail(QStringLiteral("%1 cannot be pressed.").arg(widget->objectName()));
        actions->doAction(QAccessibleActionInterface::pressAction());
    }
    pump(1);
}

void TourStage::type(AppTextField* field, const QString& text)
{
    field->lineEdit()->setFocus(Qt::TabFocusReason);
    field->lineEdit()->selectAll();
    field->lineEdit()->insert(text);
}

void TourStage::type(const QString& fieldName, const QString& text)
{
    type(find<AppTextField>(fieldName), text);
}

void TourStage::submitDialog()
{
    Overlay* dialog = topOverlay();
    if (!dialog)
        fail(QStringLiteral("No dialog is open."));
    QList<AppButton*> buttons = dialog->findChildren<AppButton*>(QString(), Qt::FindDirectChildrenOnly);
    buttons.removeIf([](const AppButton* b) { return !b->isVisible(); });
    if (buttons.isEmpty())
        fail(QStringLiteral("The dialog has no button to submit with."));
    press(buttons.last());
    settle();
}

const TourAccount& TourStage::account() const
{
    if (!m_signedIn)
        fail(QStringLiteral("No workspace is signed in."));
    return m_accounts.find(*m_signedIn).value();
}

Tenant TourStage::tenant(const QString& fullName)
{
    SupabaseTenantRepository tenants(SupabaseInitializer::client());
    for (const Tenant& t : awaitTask(tenants.getTenants(account().workspaceId))) {
        if (t.fullName == fullName)
            return t;
    }
    fail(QStringLiteral("No tenant %1 in the workspace.").arg(fullName));
}

RentalUnit TourStage::unit(const QString& label)
{
    SupabaseUnitRepository units(SupabaseInitializer::client());
    for (const RentalUnit& u : awaitTask(units.getUnits(account().workspaceId))) {
        if (u.label == label)
            return u;
    }
    fail(QStringLiteral("No unit %1 in the workspace.").arg(label));
}

RentalUnit TourStage::unitOf(const Tenancy& tenancy)
{
    SupabaseUnitRepository units(SupabaseInitializer::client());
    if (const std::optional<RentalUnit> u = awaitTask(units.getUnit(tenancy.unitId)))
        return *u;
    fail(QStringLiteral("No unit of tenancy %1.").arg(tenancy.id));
}

Tenancy TourStage::tenancyOf(const QString& tenantName)
{
    const Tenant person = tenant(tenantName);
    SupabaseTenancyRepository tenancies(SupabaseInitializer::client());
    for (const Tenancy& t : awaitTask(tenancies.getTenancies(account().workspaceId))) {
        if (t.tenantId == person.id)
            return t;
    }
    fail(QStringLiteral("%1 has no tenancy.").arg(tenantName));
}

QList<Payment> TourStage::payments(const QString& tenancyId)
{
    SupabasePaymentRepository payments(SupabaseInitializer::client());
    return awaitTask(payments.getPayments(account().workspaceId, tenancyId));
}

TenantCredit TourStage::creditOf(const QString& tenantName)
{
    const Tenancy tenancy = tenancyOf(tenantName);
    SupabaseTenantCreditRepository credits(SupabaseInitializer::client());
    if (const std::optional<TenantCredit> credit = awaitTask(credits.getCredit(account().workspaceId, tenancy.id)))
        return *credit;
    fail(QStringLiteral("%1 has no credit.").arg(tenantName));
}
