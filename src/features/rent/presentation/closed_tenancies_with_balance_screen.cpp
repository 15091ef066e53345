#include "features/rent/presentation/closed_tenancies_with_balance_screen.h"

#include "app/theme/app_colors.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_card.h"
#include "core/widgets/icons.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/page_text.h"
#include "core/widgets/virtual_row_list.h"
#include "features/rent/domain/payment_allocation_lines.h"
#include "features/rent/domain/portfolio_lookups.h"
#include "features/rent/presentation/close_out_list.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/ui/pushed_page_frame.h"
#include "production/rent_accounting/tenancy_charges_loader.h"
#include "production/repositories/write_outcome_watch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// One entry of the list: the tenant over the property and unit, the total owed in red.
AppCard* balanceCard(const ClosedTenancyBalance& entry, std::function<void()> onTap)
{
    auto* card = new AppCard;
    card->setObjectName(QStringLiteral("closedTenancyCard"));
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(pageLabel(entry.tenantName, QStringLiteral("closedTenantName"), AppColors::ink, QFont::DemiBold));
    text->addWidget(pageLabel(entry.propertyName + QStringLiteral(" • ") + entry.unitLabel,
                              QStringLiteral("closedTenancyPlace"), AppColors::muted));
    QLabel* total = pageLabel(formatRupeesOfPaise(entry.totalOutstandingMinorUnits),
                              QStringLiteral("closedTenancyTotal"), AppColors::error, QFont::DemiBold);
    total->setWordWrap(false);
    auto* chevron = new QLabel;
    chevron->setPixmap(
        Icons::pixmap(QStringLiteral("chevron_right"), color(AppColors::faint), 22, card->devicePixelRatioF()));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addLayout(text, 1);
    row->addWidget(total, 0);
    row->addWidget(chevron, 0);
    card->contentLayout()->addLayout(row);
    card->setTapAction(std::move(onTap));
    return card;
}

// Records the payment with its allocation lines over the open items; it keeps the repository until
// the payment has come back.
QCoro::Task<void> recordPaymentWith(std::shared_ptr<PaymentRepository> payments, QString workspaceId, QString tenancyId,
                                    QList<OutstandingChargeItem> items, RecordPaymentSubmission payment)
{
    const QList<PaymentAllocationLine> lines = paymentAllocationLines(items, payment.allocationsByChargeId);
    co_await payments->recordPaymentWithAllocations(workspaceId, tenancyId, payment.amountMinorUnits, payment.method,
                                                    payment.paidAt, payment.referenceNote, lines, payment.paymentKey);
}

} // namespace

ClosedTenanciesWithBalanceScreen::ClosedTenanciesWithBalanceScreen(QString workspaceId, QWidget* parent)
    : Page(parent)
    , m_workspaceId(std::move(workspaceId))
{
    setObjectName(QStringLiteral("closedTenanciesWithBalanceScreen"));
    m_body = buildPushedPageFrame(*this, QStringLiteral("Closed Tenancies with Balance"));
    load();
}

ScopedTask<> ClosedTenanciesWithBalanceScreen::load()
{
    const int read = m_load.start();
    render();

    const auto tenancies = m_tenancies.shared();
    const auto tenants = m_tenants.shared();
    const auto units = m_units.shared();
    const auto rentCharges = m_rentCharges.shared();
    const auto allocations = m_allocations.shared();
    const auto utilityCharges = m_utilityCharges.shared();
    const auto lateFees = m_lateFees.shared();
    const auto otherCharges = m_otherCharges.shared();
    if (!tenancies || !tenants || !units || !rentCharges || !allocations || !utilityCharges || !lateFees ||
        !otherCharges) {
        m_load.setFailed(QString::fromUtf8(kSignInMessage));
        render();
        co_return;
    }

    const QString workspaceId = m_workspaceId;
    TenancyChargesLoader loader(*rentCharges, *allocations, *utilityCharges, *lateFees, *otherCharges);
    try {
        const PortfolioLookups lookups = co_await loadPortfolioLookups(*tenancies, *tenants, *units, workspaceId);
        QList<Tenancy> ended;
        for (const Tenancy& tenancy : lookups.tenancies) {
            if (tenancy.state == TenancyState::ended)
                ended.append(tenancy);
        }

        QList<ClosedTenancyBalance> entries;
        for (const Tenancy& tenancy : std::as_const(ended)) {
            // Without its unit among the workspace's, the tenancy has no utility bills to read.
            const std::optional<QString> unitId =
                lookups.unitById.contains(tenancy.unitId) ? std::optional<QString>(tenancy.unitId) : std::nullopt;
            const TenancyCharges charges =
                co_await loader.load(workspaceId, tenancy.id, unitId, LateFeeAllocations::unadjustedFees);
            const OutstandingChargeSources sources{charges.rentCharges, charges.utilityCharges, charges.lateFees,
                                                   charges.otherCharges, charges.allAllocations()};

            ClosedTenancyBalance entry;
            entry.items = buildOutstandingChargeItems(sources, UtilityItemLabel::generic);
            for (const OutstandingChargeItem& item : std::as_const(entry.items))
                entry.totalOutstandingMinorUnits += item.outstandingMinorUnits;
            if (entry.totalOutstandingMinorUnits < 1)
                continue;
            entry.tenancy = tenancy;
            TenancyParties parties = tenancyParties(lookups, tenancy.id);
            entry.tenantName = std::move(parties.tenantName);
            entry.propertyName = std::move(parties.propertyName);
            entry.unitLabel = std::move(parties.unitLabel);
            entries.append(entry);
        }
        if (!m_load.isLatest(read))
            co_return;
        m_entries = entries;
        m_load.setLoaded();
        render();
        co_return;
    } catch (...) {
        logCaught("Loading the closed tenancies with balance");
        // Whatever failed, the page has one sentence for it.
    }
    if (!m_load.isLatest(read))
        co_return;
    m_load.setFailed(QString::fromUtf8(kLoadFailedMessage));
    render();
}

void ClosedTenanciesWithBalanceScreen::render()
{
    showCloseOutList(*m_body, m_load, m_entries.isEmpty(),
                     {QStringLiteral("task_alt"), QString::fromUtf8(kEmptyMessage)}, [this] { return buildList(); });
}

QWidget* ClosedTenanciesWithBalanceScreen::buildList()
{
    MaxWidthColumn* list = closeOutListColumn(QStringLiteral("closedTenanciesList"));
    const QList<ClosedTenancyBalance> entries = m_entries;
    list->columnLayout()->addWidget(closeOutCards(static_cast<int>(entries.size()), [this, entries](int index) {
        const ClosedTenancyBalance entry = entries.at(index);
        return balanceCard(
            entry, [this, entry] { startOnce<&ClosedTenanciesWithBalanceScreen::recordPayment>(*this, entry); });
    }));
    list->columnLayout()->addStretch(1);
    return list;
}

ScopedTask<> ClosedTenanciesWithBalanceScreen::recordPayment(ClosedTenancyBalance entry)
{
    std::shared_ptr<PaymentRepository> payments = m_payments.shared();
    if (!payments)
        co_return;
    const QString workspaceId = m_workspaceId;
    const QString tenancyId = entry.tenancy.id;
    const QList<OutstandingChargeItem> items = entry.items;
    WriteOutcomeWatch outcome;
    RecordPaymentDialog::Submit submit = outcome.watch(
        RecordPaymentDialog::Submit([payments, workspaceId, tenancyId, items](RecordPaymentSubmission payment) {
            return recordPaymentWith(payments, workspaceId, tenancyId, items, std::move(payment));
        }));
    const std::optional<bool> recorded = co_await RecordPaymentDialog::show(this, std::move(submit), entry.items);
    // Left after a lost answer or a refusal for charges that changed, the list shows what is.
    if (!recorded.value_or(false) && !outcome.mayHaveWritten() && !outcome.lastRefusedForChangedFigures())
        co_return;
    co_await load();
}
