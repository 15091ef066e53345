#include "features/rent/presentation/tenancy_rent_screen.h"

#include "app/theme/app_colors.h"
#include "core/utils/currency_format.h"
#include "core/utils/paise_format.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_section_header.h"
#include "core/widgets/clear_layout.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/page_text.h"
#include "features/rent/domain/due_share_message.h"
#include "features/rent/domain/tenancy_due_statement.h"
#include "features/rent/presentation/late_fee_waive_dialog.h"
#include "features/rent/presentation/move_out_settlement_screen.h"
#include "features/rent/presentation/payment_details_screen.h"
#include "features/rent/presentation/plan_move_out_dialog.h"
#include "features/rent/presentation/tenancy_ledger_repositories.h"
#include "features/rent/presentation/widgets/late_fee_charge_row.h"
#include "features/rent/presentation/widgets/payment_history_row.h"
#include "features/rent/presentation/widgets/rent_charge_row.h"
#include "features/rent/sharing/receipt_share.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/failure_message.h"
#include "platform/ui/navigator.h"
#include "production/rent_accounting/allocation_totals.h"
#include "production/repositories/late_fee_failure.h"
#include "production/repositories/payment_failure.h"
#include "production/repositories/rent_charge_failure.h"
#include "production/repositories/tenancy_failure.h"
#include "production/repositories/utility_charge_failure.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kMaxWidth = 960;

QStringList ledgerIds(const QList<UtilityCharge>& bills)
{
    QStringList ids;
    for (const UtilityCharge& bill : bills) {
        if (bill.chargeId)
            ids << *bill.chargeId;
    }
    return ids;
}

template <typename Charge>
QStringList ledgerIds(const QList<Charge>& charges)
{
    QStringList ids;
    for (const Charge& charge : charges)
        ids << charge.chargeId;
    return ids;
}

AppButton* headerButton(const QString& label, AppButtonVariant variant, const QString& symbol, const char* name)
{
    auto* button = new AppButton(label, variant);
    button->setObjectName(QString::fromLatin1(name));
    button->setSymbol(symbol);
    button->setFullWidth(true);
    return button;
}

// The callbacks handed to the dialogs: plain functions over values, so nothing of the page is
// touched once a request is under way.

QCoro::Task<RentCharge> createRentCharge(std::shared_ptr<TenancyLedgerRepositories> repositories, QString workspaceId,
                                         QString tenancyId, NewRentCharge charge)
{
    co_return co_await repositories->rentCharges.createRentCharge(workspaceId, tenancyId, charge.amountMinorUnits,
                                                                   charge.dueDate);
}

QCoro::Task<OtherCharge> createOtherCharge(std::shared_ptr<TenancyLedgerRepositories> repositories,
                                           QString workspaceId, QString tenancyId, NewOtherCharge charge)
{
    co_return co_await repositories->otherCharges.createOtherCharge(
        workspaceId, tenancyId, charge.description, charge.amountMinorUnits, charge.chargeDate.date());
}

QCoro::Task<LateFeeRule> storeLateFeeRule(std::shared_ptr<TenancyLedgerRepositories> repositories,
                                          QString workspaceId, QString tenancyId, std::optional<LateFeeRule> current,
                                          LateFeeRuleTerms terms)
{
    if (current)
        co_return co_await repositories->lateFees.updateRule(current->id, terms.feeType, terms.feeValue,
                                                              terms.gracePeriodDays, terms.capMinorUnits);
    co_return co_await repositories->lateFees.createRule(workspaceId, tenancyId, terms.feeType, terms.feeValue,
                                                          terms.gracePeriodDays, terms.capMinorUnits);
}

// Records the payment with one allocation line per previewed entry above 0; the payment goes to
// `recorded`.
QCoro::Task<void> recordPaymentWithLines(std::shared_ptr<TenancyLedgerRepositories> repositories,
                                         QString workspaceId, QString tenancyId,
                                         QHash<QString, OutstandingChargeKind> kinds, RecordPaymentSubmission entry,
                                         std::shared_ptr<std::optional<Payment>> recorded)
{
    QList<PaymentAllocationLine> lines;
    for (const auto& [chargeRefId, amount] : entry.allocationsByChargeId) {
        if (amount <= 0)
            continue;
        const auto kind = kinds.constFind(chargeRefId);
        if (kind == kinds.constEnd())
            continue;
        lines.append(PaymentAllocationLine{payableChargeType(*kind), chargeRefId, amount});
    }
    *recorded = co_await repositories->payments.recordPaymentWithAllocations(
        workspaceId, tenancyId, entry.amountMinorUnits, entry.method, entry.paidAt, entry.referenceNote, lines,
        entry.paymentKey);
}

} // namespace

// What the last load read.
struct TenancyRentScreen::Ledger {
    QList<RentCharge> rentCharges;         // due date ascending
    QList<Payment> payments;               // paid-at descending
    QList<UtilityCharge> utilityCharges;   // this tenancy's bills with a ledger charge id
    std::optional<LateFeeRule> rule;
    QList<LateFeeCharge> lateFees;         // newest created first
    QList<OtherCharge> otherCharges;       // latest charge date first
    QList<PaymentAllocation> allocations;  // rent, utility, late-fee, then other allocations
    AllocationTotals allocated{QList<PaymentAllocation>()};
};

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
    , m_ledger(std::make_unique<Ledger>())
{
    setObjectName(QStringLiteral("tenancyRentScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_appBar = new AppBar(m_tenant.fullName);
    m_planButton = m_appBar->addAction(QStringLiteral("event"), QStringLiteral("Plan Move-Out"), [this] { startOnce<&TenancyRentScreen::planMoveOut>(*this); });
    m_moveOutButton =
        m_appBar->addAction(QStringLiteral("logout"), QStringLiteral("Move Out"), [this] { startOnce<&TenancyRentScreen::openMoveOutSettlement>(*this); });
    outer->addWidget(m_appBar);

    auto* scroll = new MaxWidthColumn(kMaxWidth);
    outer->addWidget(scroll, 1);
    QVBoxLayout* column = scroll->columnLayout();

    // The header stays whatever the load status.
    auto* header = new AppCard;
    header->setObjectName(QStringLiteral("tenancyHeader"));
    QVBoxLayout* head = header->contentLayout();
    head->setSpacing(10);
    m_place = new QLabel(m_tenant.propertyName.value_or(QString()) + QStringLiteral(" • ") +
                         m_tenant.unitLabel.value_or(QString()));
    m_place->setObjectName(QStringLiteral("tenancyPlace"));
    QFont placeFont = m_place->font();
    placeFont.setWeight(QFont::DemiBold);
    m_place->setFont(placeFont);
    head->addWidget(m_place);
    m_agreedRent = new QLabel;
    m_agreedRent->setObjectName(QStringLiteral("agreedRent"));
    setTextColor(m_agreedRent, AppColors::muted);
    if (m_tenant.agreedRent)
        m_agreedRent->setText(QStringLiteral("Agreed rent: ") + formatInr(static_cast<double>(*m_tenant.agreedRent)) +
                              QStringLiteral("/mo"));
    m_agreedRent->setVisible(m_tenant.agreedRent.has_value());
    head->addWidget(m_agreedRent);

    m_addRentButton = headerButton(QStringLiteral("Add rent charge"), AppButtonVariant::secondary, QStringLiteral("add"),
                                   "addRentChargeButton");
    m_addRentButton->setAction([this] { startOnce<&TenancyRentScreen::addCharge>(*this); });
    m_recordButton = headerButton(QStringLiteral("Record payment"), AppButtonVariant::primary,
                                  QStringLiteral("payments"), "recordPaymentButton");
    m_recordButton->setAction([this] { startOnce<&TenancyRentScreen::recordPayment>(*this); });
    auto* pair = new QHBoxLayout;
    pair->setSpacing(10);
    pair->addWidget(m_addRentButton, 1);
    pair->addWidget(m_recordButton, 1);
    head->addLayout(pair);
    m_otherButton = headerButton(QStringLiteral("Add other charge"), AppButtonVariant::secondary,
                                 QStringLiteral("receipt_long"), "addOtherChargeButton");
    m_otherButton->setAction([this] { startOnce<&TenancyRentScreen::addOtherCharge>(*this); });
    head->addWidget(m_otherButton);
    m_ruleButton = headerButton(QStringLiteral("Set up late fee rule"), AppButtonVariant::secondary,
                                QStringLiteral("rule"), "lateFeeRuleButton");
    m_ruleButton->setAction([this] { startOnce<&TenancyRentScreen::configureLateFeeRule>(*this); });
    head->addWidget(m_ruleButton);
    m_sendDueButton =
        headerButton(QStringLiteral("Send Due"), AppButtonVariant::primary, QStringLiteral("send"), "sendDueButton");
    m_sendDueButton->setAction([this] { startSendDue(); });
    head->addWidget(m_sendDueButton);
    column->addWidget(header);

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
    return openAmountMinorUnits(charge.amountMinorUnits, m_ledger->allocated.forRentCharge(charge.id));
}

qint64 TenancyRentScreen::lateFeesOutstandingMinorUnits() const
{
    qint64 sum = 0;
    for (const LateFeeCharge& fee : m_ledger->lateFees) {
        if (!fee.adjustment)
            sum += openAmountMinorUnits(fee.amountMinorUnits, m_ledger->allocated.forLedgerCharge(fee.chargeId));
    }
    return sum;
}

QList<OutstandingChargeItem> TenancyRentScreen::outstandingItems() const
{
    OutstandingChargeSources sources;
    sources.rentCharges = m_ledger->rentCharges;
    sources.utilityCharges = m_ledger->utilityCharges;
    sources.lateFees = m_ledger->lateFees;
    sources.otherCharges = m_ledger->otherCharges;
    sources.allocations = m_ledger->allocations;
    return buildOutstandingChargeItems(sources, UtilityItemLabel::byUtilityType);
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

    Ledger ledger;
    QString failure;
    try {
        // The requests run one after another; the repositories stay with this request.
        QList<RentCharge> rentCharges = co_await repos->rentCharges.getRentCharges(workspaceId, tenancyId);
        QList<Payment> payments = co_await repos->payments.getPayments(workspaceId, tenancyId);
        QStringList rentIds;
        for (const RentCharge& charge : rentCharges)
            rentIds << charge.id;
        const QList<PaymentAllocation> rentAllocations = co_await repos->allocations.getAllocationsForRentCharges(workspaceId, rentIds);

        // Bills of earlier tenancies of the unit and bills outside the ledger of charges are left out.
        const QList<UtilityCharge> unitBills = co_await repos->utilityCharges.getCharges(workspaceId, unitId);
        for (const UtilityCharge& bill : unitBills) {
            if (bill.tenancyId == tenancyId && bill.chargeId)
                ledger.utilityCharges.append(bill);
        }
        const QList<PaymentAllocation> utilityAllocations =
            co_await repos->allocations.getAllocationsForCharges(workspaceId, ledgerIds(ledger.utilityCharges));

        ledger.rule = co_await repos->lateFees.getRule(tenancyId);
        ledger.lateFees = co_await repos->lateFees.getCharges(workspaceId, tenancyId);
        const QList<PaymentAllocation> lateFeeAllocations =
            co_await repos->allocations.getAllocationsForCharges(workspaceId, ledgerIds(ledger.lateFees));

        ledger.otherCharges = co_await repos->otherCharges.getCharges(workspaceId, tenancyId);
        const QList<PaymentAllocation> otherAllocations =
            co_await repos->allocations.getAllocationsForCharges(workspaceId, ledgerIds(ledger.otherCharges));

        std::stable_sort(rentCharges.begin(), rentCharges.end(),
                         [](const RentCharge& a, const RentCharge& b) { return a.dueDate < b.dueDate; });
        std::stable_sort(payments.begin(), payments.end(),
                         [](const Payment& a, const Payment& b) { return a.paidAt > b.paidAt; });
        ledger.rentCharges = std::move(rentCharges);
        ledger.payments = std::move(payments);
        ledger.allocations = rentAllocations + utilityAllocations + lateFeeAllocations + otherAllocations;
        ledger.allocated = AllocationTotals(ledger.allocations);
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

void TenancyRentScreen::updateRuleButton()
{
    const QString label = m_ledger->rule ? QStringLiteral("Edit late fee rule") : QStringLiteral("Set up late fee rule");
    if (m_ruleButton->text() == label)
        return;
    m_ruleButton->setText(label);
    m_ruleButton->updateGeometry();
    m_ruleButton->update();
}

void TenancyRentScreen::showLedger()
{
    clearLayout(m_sections);
    m_lateFeesSection = nullptr;
    m_lateFeesOutstanding = nullptr;
    m_historyColumn = nullptr;
    const QDateTime now = QDateTime::currentDateTime();

    m_sections->addWidget(new AppSectionHeader(QStringLiteral("Rent charges")));
    if (m_ledger->rentCharges.isEmpty()) {
        m_sections->addWidget(new AppEmptyState(QStringLiteral("receipt_long"),
                                                QStringLiteral("No rent charges yet. Add one to get started.")));
    } else {
        auto* card = new AppCard(nullptr, 0);
        card->setObjectName(QStringLiteral("rentChargesCard"));
        card->contentLayout()->setSpacing(0);
        for (qsizetype i = 0; i < m_ledger->rentCharges.size(); ++i) {
            if (i > 0)
                card->contentLayout()->addWidget(dividerLine());
            const RentCharge& charge = m_ledger->rentCharges[i];
            card->contentLayout()->addWidget(new RentChargeRow(charge, outstandingFor(charge), now));
        }
        m_sections->addWidget(card);
    }

    if (!m_ledger->lateFees.isEmpty()) {
        m_lateFeesSection = new QWidget;
        m_lateFeesSection->setObjectName(QStringLiteral("lateFeesSection"));
        auto* section = new QVBoxLayout(m_lateFeesSection);
        section->setContentsMargins(0, 0, 0, 0);
        section->setSpacing(12);
        auto* heading = new QHBoxLayout;
        heading->addWidget(new AppSectionHeader(QStringLiteral("Late fees")), 1);
        m_lateFeesOutstanding = new QLabel(formatInrOfPaise(lateFeesOutstandingMinorUnits()) + QStringLiteral(" outstanding"));
        m_lateFeesOutstanding->setObjectName(QStringLiteral("lateFeesOutstanding"));
        heading->addWidget(m_lateFeesOutstanding, 0, Qt::AlignRight | Qt::AlignVCenter);
        section->addLayout(heading);
        auto* card = new AppCard(nullptr, 0);
        card->setObjectName(QStringLiteral("lateFeesCard"));
        card->contentLayout()->setSpacing(0);
        for (qsizetype i = 0; i < m_ledger->lateFees.size(); ++i) {
            if (i > 0)
                card->contentLayout()->addWidget(dividerLine());
            const LateFeeCharge fee = m_ledger->lateFees[i];
            card->contentLayout()->addWidget(new LateFeeChargeRow(fee, [this, fee] { startOnce<&TenancyRentScreen::waiveLateFee>(*this, fee); }));
        }
        section->addWidget(card);
        m_sections->addWidget(m_lateFeesSection);
    }

    m_sections->addWidget(new AppSectionHeader(QStringLiteral("Payment history")));
    auto* history = new QWidget;
    history->setObjectName(QStringLiteral("paymentHistory"));
    m_historyColumn = new QVBoxLayout(history);
    m_historyColumn->setContentsMargins(0, 0, 0, 0);
    m_historyColumn->setSpacing(8);
    m_sections->addWidget(history);
    showHistory();
    m_body->showContent();
}

void TenancyRentScreen::showHistory()
{
    if (!m_historyColumn)
        return;
    clearLayout(m_historyColumn);
    if (m_ledger->payments.isEmpty()) {
        m_historyColumn->addWidget(
            new AppEmptyState(QStringLiteral("payments"), QStringLiteral("No payments recorded yet.")));
        return;
    }
    for (const Payment& payment : m_ledger->payments) {
        const auto cached = m_detailsCache.constFind(payment.id);
        std::optional<PaymentDetailsData> details;
        if (cached != m_detailsCache.constEnd())
            details = *cached;
        auto* row = new PaymentHistoryRow(payment, details, [this, payment] { startOnce<&TenancyRentScreen::openPaymentDetails>(*this, payment); });
        if (!details) {
            // The compact row sits in a card of its own, like the full one.
            auto* card = new AppCard(nullptr, 0);
            card->contentLayout()->addWidget(row);
            m_historyColumn->addWidget(card);
        } else {
            m_historyColumn->addWidget(row);
        }
    }
}

void TenancyRentScreen::loadPaymentDetails(const QList<Payment>& payments)
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = repositories();
    if (!repos)
        return;
    // Every payment's details at once; each one that arrives updates its row.
    for (const Payment& payment : payments)
        loadOnePaymentDetails(payment, repos);
}

ScopedTask<> TenancyRentScreen::loadOnePaymentDetails(Payment payment,
                                                           std::shared_ptr<TenancyLedgerRepositories> repositories)
{
    std::optional<PaymentDetailsData> details;
    try {
        details = co_await repositories->detailsLoader.load(payment);
    } catch (...) {
        // A payment without details (no receipt, a failed read) keeps its compact row.
        co_return;
    }
    m_detailsCache.insert(payment.id, *details);
    if (m_load.status() == LoadStatus::loaded)
        showHistory();
}

ScopedTask<> TenancyRentScreen::addCharge()
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = repositories();
    if (!m_tenant.activeTenancyId || !repos || !m_openers.addRentCharge)
        co_return;
    const qint64 defaultAmount = m_tenant.agreedRent ? *m_tenant.agreedRent * 100 : 0;
    const QString workspaceId = m_workspaceId;
    const QString tenancyId = *m_tenant.activeTenancyId;
    Openers::RentChargeSubmit submit = [repos, workspaceId, tenancyId](NewRentCharge charge) {
        return createRentCharge(repos, workspaceId, tenancyId, std::move(charge));
    };
    const std::optional<RentCharge> created = co_await m_openers.addRentCharge(this, defaultAmount, submit);
    if (!created)
        co_return;
    startLoad();
}

ScopedTask<> TenancyRentScreen::addOtherCharge()
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = repositories();
    if (!m_tenant.activeTenancyId || !repos || !m_openers.addOtherCharge)
        co_return;
    const QString workspaceId = m_workspaceId;
    const QString tenancyId = *m_tenant.activeTenancyId;
    Openers::OtherChargeSubmit submit = [repos, workspaceId, tenancyId](NewOtherCharge charge) {
        return createOtherCharge(repos, workspaceId, tenancyId, std::move(charge));
    };
    const std::optional<OtherCharge> created = co_await m_openers.addOtherCharge(this, submit);
    if (!created)
        co_return;
    startLoad();
}

ScopedTask<> TenancyRentScreen::configureLateFeeRule()
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = repositories();
    if (!m_tenant.activeTenancyId || !repos || !m_openers.lateFeeRule)
        co_return;
    const QString workspaceId = m_workspaceId;
    const QString tenancyId = *m_tenant.activeTenancyId;
    const std::optional<LateFeeRule> current = m_ledger->rule;
    Openers::LateFeeRuleSubmit submit = [repos, workspaceId, tenancyId, current](LateFeeRuleTerms terms) {
        return storeLateFeeRule(repos, workspaceId, tenancyId, current, terms);
    };
    const std::optional<LateFeeRule> stored = co_await m_openers.lateFeeRule(this, current, submit);
    if (!stored)
        co_return;
    startLoad();
}

ScopedTask<> TenancyRentScreen::waiveLateFee(LateFeeCharge fee)
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = repositories();
    if (!m_tenant.activeTenancyId || !repos || !m_openers.waiveLateFee)
        co_return;
    const QString workspaceId = m_workspaceId;
    const std::optional<QString> typed = co_await m_openers.waiveLateFee(this);
    if (!typed)
        co_return;
    const QString reason = typed->trimmed();
    if (reason.isEmpty())
        co_return;
    QString failure;
    try {
        co_await repos->lateFees.waiveCharge(workspaceId, fee.id, LateFeeAdjustmentReason::waived, reason);
    } catch (const LateFeeFailure& error) {
        failure = error.message();
    } catch (...) {
        failure = QString::fromUtf8(kGenericActionError);
    }
    if (!failure.isEmpty()) {
        showSnackBar(failure);
        co_return;
    }
    startLoad();
}

ScopedTask<> TenancyRentScreen::recordPayment()
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = repositories();
    if (!m_tenant.activeTenancyId || !repos || !m_openers.recordPayment)
        co_return;
    const QList<OutstandingChargeItem> items = outstandingItems();
    QHash<QString, OutstandingChargeKind> kinds;
    for (const OutstandingChargeItem& item : items)
        kinds.insert(item.chargeRefId, item.kind);
    const QString workspaceId = m_workspaceId;
    const QString tenancyId = *m_tenant.activeTenancyId;
    auto recorded = std::make_shared<std::optional<Payment>>();
    Openers::PaymentSubmit submit = [repos, workspaceId, tenancyId, kinds, recorded](RecordPaymentSubmission entry) {
        return recordPaymentWithLines(repos, workspaceId, tenancyId, kinds, std::move(entry), recorded);
    };

    const std::optional<bool> done = co_await m_openers.recordPayment(this, submit, items);
    if (done != true)
        co_return;
    co_await load();
    if (!recorded->has_value())
        co_return;
    co_await showPaymentSuccess(**recorded);
}

ScopedTask<> TenancyRentScreen::showPaymentSuccess(Payment payment)
{
    if (!m_openers.paymentSuccess)
        co_return;
    const std::optional<PaymentSuccessAction> choice = co_await m_openers.paymentSuccess(this, payment.amountMinorUnits);
    if (choice != PaymentSuccessAction::viewReceipt)
        co_return;
    co_await openPaymentDetails(payment);
}

ScopedTask<> TenancyRentScreen::openPaymentDetails(Payment payment)
{
    Navigator* nav = navigator();
    if (!m_openers.paymentDetails || !nav)
        co_return;
    const std::shared_ptr<PaymentDetailsLoader> loader = TenancyLedgerRepositories::sharedDetailsLoader(repositories());
    std::optional<PaymentDetailsData> cached;
    const auto found = m_detailsCache.constFind(payment.id);
    if (found != m_detailsCache.constEnd())
        cached = *found;
    // Nothing is reloaded when the details page closes.
    nav->push<bool>(m_openers.paymentDetails(payment, loader, cached));
}

void TenancyRentScreen::startSendDue()
{
    sendDue();
}

ScopedTask<> TenancyRentScreen::sendDue()
{
    if (m_sendingDue)
        co_return;
    m_sendingDue = true;
    m_sendDueButton->setBusy(true);
    co_await load();

    if (m_load.status() == LoadStatus::loaded) {
        try {
            const Ledger& ledger = *m_ledger;
            const TenancyDueStatement statement =
                computeTenancyDue(ledger.allocations, QDateTime::currentDateTime(), ledger.lateFees,
                                  ledger.otherCharges, ledger.rentCharges, ledger.utilityCharges, m_tenant);
            if (!statement.hasAnyDue()) {
                showSnackBar(QStringLiteral("Nothing due — this tenant has no outstanding balance."));
            } else if (m_shareDueMessage) {
                const ShareDueMessage share = m_shareDueMessage;
                const QString message = buildDueShareMessage(statement);
                const DueShareOutcome outcome = co_await share(message);
                if (outcome == DueShareOutcome::copiedToClipboard)
                    showSnackBar(QStringLiteral("Due message copied to clipboard."));
            }
        } catch (...) {
            // A failing share or clipboard ends the sending without a notice.
        }
    } else {
        // The refresh failed, or a later one (a refresh meanwhile) cut it short: nothing is shared.
        const QString error = m_load.status() == LoadStatus::error ? m_load.errorText() : QString();
        const QString text = error.isEmpty() ? QString::fromUtf8(kRefreshFailedMessage) : error;
        showSnackBar(text, QStringLiteral("Retry"), [this] { startSendDue(); });
    }
    m_sendingDue = false;
    m_sendDueButton->setBusy(false);
}

ScopedTask<> TenancyRentScreen::planMoveOut()
{
    const std::shared_ptr<TenancyLedgerRepositories> repos = repositories();
    if (!m_tenant.activeTenancyId || !repos)
        co_return;
    const QString tenancyId = *m_tenant.activeTenancyId;
    const std::optional<PlanMoveOutChoice> choice = co_await PlanMoveOutDialog::show(this);
    if (!choice)
        co_return;
    const bool save = choice->action == PlanMoveOutChoice::Action::save;
    QString notice = save ? QStringLiteral("Planned move-out saved.") : QStringLiteral("Planned move-out cleared.");
    try {
        co_await repos->tenancies.setPlannedMoveOutDate(save ? std::optional<QDate>(choice->date.date()) : std::nullopt,
                                                        tenancyId);
    } catch (const TenancyFailure& error) {
        notice = error.message();
    } catch (...) {
        notice = QString::fromUtf8(kGenericActionError);
    }
    showSnackBar(notice);
}

ScopedTask<> TenancyRentScreen::openMoveOutSettlement()
{
    Navigator* nav = navigator();
    if (!m_openers.moveOutSettlement || !nav)
        co_return;
    const std::optional<bool> settled = co_await nav->push<bool>(m_openers.moveOutSettlement(m_workspaceId, m_tenant));
    if (settled != true)
        co_return;
    // A completed settlement ends the tenancy: back to the rent overview, which reloads.
    dismiss();
}
