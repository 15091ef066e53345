#include "features/rent/presentation/tenancy_rent_screen.h"

#include "core/widgets/load_state_view.h"
#include "core/widgets/max_width_column.h"
#include "features/rent/presentation/late_fee_waive_dialog.h"
#include "features/rent/presentation/move_out_settlement_screen.h"
#include "features/rent/presentation/payment_details_screen.h"
#include "features/rent/presentation/tenancy_ledger.h"
#include "features/rent/presentation/tenancy_ledger_repositories.h"
#include "features/rent/sharing/receipt_share.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/failure_message.h"
#include "platform/ui/pushed_page_frame.h"
#include "production/rent_accounting/tenancy_charges_loader.h"
#include "production/repositories/late_fee_failure.h"
#include "production/repositories/payment_failure.h"
#include "production/repositories/rent_charge_failure.h"
#include "production/repositories/utility_charge_failure.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMaxWidth = 960;

} // namespace

TenancyRentScreen::Openers TenancyRentScreen::Openers::standard()
{
    Openers openers;
    openers.addRentCharge = &AddRentChargeDialog::show;
    openers.addOtherCharge = &AddOtherChargeDialog::show;
    openers.lateFeeRule = &LateFeeRuleDialog::show;
    openers.waiveLateFee = &LateFeeWaiveDialog::show;
    openers.recordPayment = &RecordPaymentDialog::show;
    openers.paymentSuccess = &PaymentSuccessSheet::show;
    openers.paymentDetails = [](Payment payment, std::shared_ptr<PaymentDetailsLoader> loader,
                                std::optional<PaymentDetailsData> cached) -> std::unique_ptr<Page> {
        return std::make_unique<PaymentDetailsScreen>(std::move(payment), &downloadReceiptPdf, std::move(loader),
                                                      std::move(cached));
    };
    openers.moveOutSettlement = [](QString workspaceId, Tenant tenant) -> std::unique_ptr<Page> {
        return std::make_unique<MoveOutSettlementScreen>(std::move(workspaceId), std::move(tenant));
    };
    return openers;
}

TenancyRentScreen::TenancyRentScreen(QString workspaceId, Tenant tenant, ShareDueMessage shareDueMessage,
                                     Openers openers, QWidget* parent)
    : Page(parent)
    , m_workspaceId(std::move(workspaceId))
    , m_tenant(std::move(tenant))
    , m_shareDueMessage(std::move(shareDueMessage))
    , m_openers(std::move(openers))
    , m_ledger(std::make_unique<TenancyLedger>())
{
    setObjectName(QStringLiteral("tenancyRentScreen"));
    auto* scroll = new MaxWidthColumn(kMaxWidth);
    m_appBar = buildPushedPageFrame(*this, m_tenant.fullName, scroll);
    m_planButton = m_appBar->addAction(QStringLiteral("event"), QStringLiteral("Plan Move-Out"),
                                       [this] { startOnce<&TenancyRentScreen::planMoveOut>(*this); });
    m_moveOutButton = m_appBar->addAction(QStringLiteral("logout"), QStringLiteral("Move Out"),
                                          [this] { startOnce<&TenancyRentScreen::openMoveOutSettlement>(*this); });
    QVBoxLayout* column = scroll->columnLayout();

    column->addWidget(buildHeader());

    m_body = new LoadStateView;
    m_body->setObjectName(QStringLiteral("tenancyBody"));
    m_body->setRetryAction([this] { startLoad(); });
    auto* sections = new QWidget;
    sections->setObjectName(QStringLiteral("tenancySections"));
    m_sections = new QVBoxLayout(sections);
    m_sections->setContentsMargins(0, 0, 0, 0);
    m_sections->setSpacing(12);
    m_body->setContent(sections);
    column->addWidget(m_body);
    column->addStretch(1);

    setRefreshAction([this] { startLoad(); });
    startLoad();
}

TenancyRentScreen::~TenancyRentScreen() = default;

const QList<RentCharge>& TenancyRentScreen::rentCharges() const
{
    return m_ledger->rentCharges;
}

const QList<Payment>& TenancyRentScreen::payments() const
{
    return m_ledger->payments;
}

const QList<LateFeeCharge>& TenancyRentScreen::lateFeeCharges() const
{
    return m_ledger->lateFees;
}

const std::optional<LateFeeRule>& TenancyRentScreen::lateFeeRule() const
{
    return m_ledger->rule;
}

std::shared_ptr<TenancyLedgerRepositories> TenancyRentScreen::repositories()
{
    if (!m_repositories)
        m_repositories = TenancyLedgerRepositories::create();
    return m_repositories;
}

qint64 TenancyRentScreen::outstandingFor(const RentCharge& charge) const
{
    return m_ledger->outstandingFor(charge);
}

qint64 TenancyRentScreen::lateFeesOutstandingMinorUnits() const
{
    return m_ledger->lateFeesOutstandingMinorUnits();
}

QList<OutstandingChargeItem> TenancyRentScreen::outstandingItems() const
{
    return m_ledger->outstandingItems();
}

void TenancyRentScreen::startLoad()
{
    load();
}

ScopedTask<> TenancyRentScreen::load()
{
    const int read = m_load.start();
    m_body->showLoading();

    const std::shared_ptr<TenancyLedgerRepositories> repos = repositories();
    if (!m_tenant.activeTenancyId || !m_tenant.unitId || !repos) {
        showLoadError(QString::fromUtf8(kSignInMessage));
        co_return;
    }
    const QString workspaceId = m_workspaceId;
    const QString tenancyId = *m_tenant.activeTenancyId;
    const QString unitId = *m_tenant.unitId;

    TenancyLedger ledger;
    QString failure;
    try {
        // The requests run one after another; the repositories stay with this request.
        TenancyChargesLoader loader(*repos->rentCharges, *repos->allocations, *repos->utilityCharges, *repos->lateFees,
                                    *repos->otherCharges);
        TenancyCharges charges = co_await loader.load(workspaceId, tenancyId, unitId, LateFeeAllocations::everyFee);
        QList<Payment> payments = co_await repos->payments->getPayments(workspaceId, tenancyId);
        ledger.rule = co_await repos->lateFees->getRule(tenancyId);

        std::stable_sort(charges.rentCharges.begin(), charges.rentCharges.end(),
                         [](const RentCharge& a, const RentCharge& b) { return a.dueDate < b.dueDate; });
        std::stable_sort(payments.begin(), payments.end(),
                         [](const Payment& a, const Payment& b) { return a.paidAt > b.paidAt; });
        ledger.allocations = charges.allAllocations();
        ledger.allocated = AllocationTotals(ledger.allocations);
        ledger.rentCharges = std::move(charges.rentCharges);
        ledger.payments = std::move(payments);
        ledger.utilityCharges = std::move(charges.utilityCharges);
        ledger.lateFees = std::move(charges.lateFees);
        ledger.otherCharges = std::move(charges.otherCharges);
    } catch (...) {
        failure = failureMessageOr<RentChargeFailure, PaymentFailure, UtilityChargeFailure, LateFeeFailure>(
            std::current_exception(), QString::fromUtf8(kGenericLoadError));
    }
    // A later load (a refresh meanwhile) replaces this one.
    if (!m_load.isLatest(read))
        co_return;
    if (!failure.isEmpty()) {
        showLoadError(failure);
        co_return;
    }
    *m_ledger = std::move(ledger);
    m_load.setLoaded();
    updateRuleButton();
    showLedger();
    loadPaymentDetails(m_ledger->payments);
}

void TenancyRentScreen::showLoadError(const QString& message)
{
    m_load.setFailed(message);
    m_body->showError(message);
}

ScopedTask<> TenancyRentScreen::loadPaymentDetails(QList<Payment> payments)
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = repositories();
    if (!repos || payments.isEmpty())
        co_return;
    // The receipts of every payment in one read; a payment without one (a deposit applied, a credit
    // adjustment) keeps its compact row, and that is no failure.
    QStringList paymentIds;
    for (const Payment& payment : std::as_const(payments))
        paymentIds.append(payment.id);
    QHash<QString, PaymentReceiptSnapshot> receipts;
    try {
        receipts = co_await repos->receiptSnapshots->getSnapshots(m_workspaceId, paymentIds);
    } catch (...) {
        logCaught("Reading the payments' receipts");
        co_return;
    }
    // The details of every payment with a receipt at once; each one that arrives updates its row.
    for (const Payment& payment : std::as_const(payments)) {
        const auto receipt = receipts.constFind(payment.id);
        if (receipt != receipts.cend())
            loadOnePaymentDetails(payment, *receipt, repos);
    }
}

ScopedTask<> TenancyRentScreen::loadOnePaymentDetails(Payment payment, PaymentReceiptSnapshot receipt,
                                                      std::shared_ptr<TenancyLedgerRepositories> repositories)
{
    std::optional<PaymentDetailsData> details;
    try {
        details = co_await repositories->detailsLoader.load(payment, std::move(receipt));
    } catch (...) {
        logCaught("Reading a payment's details");
        // A payment whose details could not be read keeps its compact row.
        co_return;
    }
    m_detailsCache.insert(payment.id, *details);
    if (m_load.status() == LoadStatus::loaded)
        showHistory();
}
