/*
 * Puts the rent page of one tenancy together from a loader that reads the ledger, an actions
 * object that works on it, and a header and a ledger view that show it. Clicks travel from the
 * header, the view and the app bar to the actions object or to a coroutine of the page, while the
 * loader's signals switch the body between loading, error and content. The ledger getters read
 * through to the loader, so the page keeps no second copy of the figures. The constructor connects
 * the signals first and starts the first load last.
 */
#include "features/rent/presentation/tenancy_rent_screen.h"

#include "core/widgets/load_state_view.h"
#include "core/widgets/max_width_column.h"
#include "features/rent/presentation/tenancy_ledger.h"
#include "features/rent/presentation/tenancy_ledger_repositories.h"
#include "features/rent/presentation/tenancy_ledger_view.h"
#include "features/rent/presentation/tenancy_rent_header.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/navigator.h"
#include "platform/ui/pushed_page_frame.h"

#include <QVBoxLayout>

namespace {

constexpr int kTenancyRentMaxWidth = 960;

} // namespace

// Members are initialised in the order the class declares them, whatever the order of this list.
// m_actions is built from m_workspaceId, m_tenant, m_openers and m_ledger, so all four have to be
// declared ahead of it. It is given the members and not the parameters, which have been moved from
// by then.
TenancyRentScreen::TenancyRentScreen(QString workspaceId, Tenant tenant, ShareDueMessage shareDueMessage,
                                     Openers openers, QWidget* parent)
    : Page(parent)
    , m_workspaceId(std::move(workspaceId))
    , m_tenant(std::move(tenant))
    , m_openers(std::move(openers))
    , m_ledger(new TenancyLedgerLoader(tasks(), m_workspaceId, m_tenant, this))
    , m_actions(new TenancyRentActions(*this, m_workspaceId, m_tenant, std::move(shareDueMessage), m_openers, *m_ledger,
                                       this))
{
    setObjectName(QStringLiteral("tenancyRentScreen"));
    auto* scroll = new MaxWidthColumn(kTenancyRentMaxWidth);
    m_appBar = buildPushedPageFrame(*this, m_tenant.fullName, scroll);
    m_planButton = m_appBar->addAction(QStringLiteral("event"), QStringLiteral("Plan Move-Out"),
                                       [this] { startOnce<&TenancyRentActions::planMoveOut>(*m_actions); });
    // The settlement runs on the page itself and not on m_actions, because its outcome decides
    // whether the page reloads or dismisses itself.
    m_moveOutButton = m_appBar->addAction(QStringLiteral("logout"), QStringLiteral("Move Out"),
                                          [this] { startOnce<&TenancyRentScreen::openMoveOutSettlement>(*this); });
    QVBoxLayout* column = scroll->columnLayout();

    m_header = new TenancyRentHeader(m_tenant);
    connect(m_header, &TenancyRentHeader::addRentChargeRequested, this,
            [this] { startOnce<&TenancyRentActions::addCharge>(*m_actions); });
    connect(m_header, &TenancyRentHeader::recordPaymentRequested, this,
            [this] { startOnce<&TenancyRentActions::recordPayment>(*m_actions); });
    connect(m_header, &TenancyRentHeader::addOtherChargeRequested, this,
            [this] { startOnce<&TenancyRentActions::addOtherCharge>(*m_actions); });
    connect(m_header, &TenancyRentHeader::lateFeeRuleRequested, this,
            [this] { startOnce<&TenancyRentActions::configureLateFeeRule>(*m_actions); });
    // Called directly, without startOnce. The header learns that a send is running through
    // sendingDueChanged, connected further down.
    connect(m_header, &TenancyRentHeader::sendDueRequested, this, [this] { m_actions->sendDue(); });
    column->addWidget(m_header);

    m_body = new LoadStateView;
    m_body->setObjectName(QStringLiteral("tenancyBody"));
    m_body->setRetryAction([this] { load(); });
    m_view = new TenancyLedgerView;
    connect(m_view, &TenancyLedgerView::waiveRequested, this,
            [this](const LateFeeCharge& fee) { startOnce<&TenancyRentActions::waiveLateFee>(*m_actions, fee); });
    connect(m_view, &TenancyLedgerView::paymentOpened, this,
            [this](const Payment& payment) { startOnce<&TenancyRentScreen::openPaymentDetails>(*this, payment); });
    m_body->setContent(m_view);
    column->addWidget(m_body);
    column->addStretch(1);

    // A signal emitted before its connection exists is lost, so these connections have to stay
    // ahead of the load() that ends the constructor.
    connect(m_ledger, &TenancyLedgerLoader::loadStarted, this, [this] { m_body->showLoading(); });
    connect(m_ledger, &TenancyLedgerLoader::loadFailed, this,
            [this](const QString& message) { m_body->showError(message); });
    connect(m_ledger, &TenancyLedgerLoader::loaded, this, &TenancyRentScreen::showLedger);
    // Payment details arrive apart from the ledger. This passes them to the history alone, so the
    // rest of the ledger is not handed to the view again.
    connect(m_ledger, &TenancyLedgerLoader::paymentDetailsArrived, this,
            [this] { m_view->showHistory(m_ledger->paymentDetails()); });
    connect(m_actions, &TenancyRentActions::sendingDueChanged, m_header, &TenancyRentHeader::setSendingDue);
    // A requested receipt opens the same details page as a click on a payment in the history.
    connect(m_actions, &TenancyRentActions::receiptRequested, this,
            [this](const Payment& payment) { openPaymentDetails(payment); });

    setRefreshAction([this] { load(); });
    load();
}

TenancyRentScreen::~TenancyRentScreen() = default;

// The returned task lets a caller wait for the read. The result itself reaches the widgets through
// the loader's signals, so a caller that drops the task still gets an updated page.
ScopedTask<> TenancyRentScreen::load()
{
    return m_ledger->load();
}

// Returned by reference, as are the payments, late fees and rule below. Copy the value before
// keeping it across a co_await or a reload.
const QList<RentCharge>& TenancyRentScreen::rentCharges() const
{
    return m_ledger->ledger().rentCharges;
}

const QList<Payment>& TenancyRentScreen::payments() const
{
    return m_ledger->ledger().payments;
}

const QList<LateFeeCharge>& TenancyRentScreen::lateFeeCharges() const
{
    return m_ledger->ledger().lateFees;
}

const std::optional<LateFeeRule>& TenancyRentScreen::lateFeeRule() const
{
    return m_ledger->ledger().rule;
}

// Also false for a payment that is in the ledger but whose details have not arrived yet.
bool TenancyRentScreen::hasPaymentDetails(const QString& paymentId) const
{
    return m_ledger->paymentDetails().contains(paymentId);
}

qint64 TenancyRentScreen::outstandingFor(const RentCharge& charge) const
{
    return m_ledger->ledger().outstandingFor(charge);
}

qint64 TenancyRentScreen::lateFeesOutstandingMinorUnits() const
{
    return m_ledger->ledger().lateFeesOutstandingMinorUnits();
}

QList<OutstandingChargeItem> TenancyRentScreen::outstandingItems() const
{
    return m_ledger->ledger().outstandingItems();
}

QLabel* TenancyRentScreen::placeLabel() const
{
    return m_header->placeLabel();
}

QLabel* TenancyRentScreen::agreedRentLabel() const
{
    return m_header->agreedRentLabel();
}

AppButton* TenancyRentScreen::addRentChargeButton() const
{
    return m_header->addRentChargeButton();
}

AppButton* TenancyRentScreen::recordPaymentButton() const
{
    return m_header->recordPaymentButton();
}

AppButton* TenancyRentScreen::addOtherChargeButton() const
{
    return m_header->addOtherChargeButton();
}

AppButton* TenancyRentScreen::lateFeeRuleButton() const
{
    return m_header->lateFeeRuleButton();
}

AppButton* TenancyRentScreen::sendDueButton() const
{
    return m_header->sendDueButton();
}

QWidget* TenancyRentScreen::lateFeesSection() const
{
    return m_view->lateFeesSection();
}

QLabel* TenancyRentScreen::lateFeesOutstandingLabel() const
{
    return m_view->lateFeesOutstandingLabel();
}

// The header and the view are filled before the body switches to its content, so the switch does
// not uncover the figures of the previous load.
void TenancyRentScreen::showLedger()
{
    m_header->setHasLateFeeRule(m_ledger->ledger().rule.has_value());
    m_view->showLedger(m_ledger->ledger(), m_ledger->paymentDetails());
    m_body->showContent();
}

ScopedTask<> TenancyRentScreen::openPaymentDetails(Payment payment)
{
    Navigator* nav = navigator();
    if (!m_openers.paymentDetails || !nav)
        co_return;
    // Shares ownership with the details page, which can go on reading through the loader on its
    // own.
    const std::shared_ptr<PaymentDetailsLoader> loader =
        TenancyLedgerRepositories::sharedDetailsLoader(m_ledger->repositories());
    // Stays empty when the details of this payment have not arrived. The details page then starts
    // with the payment and the loader alone.
    std::optional<PaymentDetailsData> cached;
    const QHash<QString, PaymentDetailsData>& details = m_ledger->paymentDetails();
    const auto found = details.constFind(payment.id);
    if (found != details.constEnd())
        cached = *found;
    // Nothing is reloaded when the details page closes.
    nav->push<bool>(m_openers.paymentDetails(payment, loader, cached));
}

ScopedTask<> TenancyRentScreen::openMoveOutSettlement()
{
    Navigator* nav = navigator();
    if (!m_openers.moveOutSettlement || !nav)
        co_return;
    // Suspends until the settlement page closes; nothing on this page is reloaded before that.
    const std::optional<bool> settled = co_await nav->push<bool>(m_openers.moveOutSettlement(m_workspaceId, m_tenant));
    // Comparing the optional with true treats an empty result and false alike. Back gives no
    // value, which differs from true, so the page reloads; a result of true skips this branch and
    // reaches dismiss().
    if (settled != true) {
        // Left by Back: a settlement may have been booked there, or charges added for it.
        load();
        co_return;
    }
    // A completed settlement ends the tenancy: back to the rent overview, which reloads.
    dismiss();
}
