#include "features/rent/presentation/closed_tenancies_with_balance_screen.h"

#include "app/theme/app_colors.h"
#include "core/utils/paise_format.h"
#include "core/widgets/app_card.h"
#include "core/widgets/icons.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/page_text.h"
#include "features/rent/domain/portfolio_lookups.h"
#include "features/rent/presentation/move_out_charge_lines.h"
#include "platform/ui/pushed_page_frame.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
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
    QLabel* total = pageLabel(formatInrOfPaise(entry.totalOutstandingMinorUnits), QStringLiteral("closedTenancyTotal"),
                              AppColors::error, QFont::DemiBold);
    total->setWordWrap(false);
    auto* chevron = new QLabel;
    chevron->setPixmap(Icons::pixmap(QStringLiteral("chevron_right"), color(AppColors::faint), 22, card->devicePixelRatioF()));
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addLayout(text, 1);
    row->addWidget(total, 0);
    row->addWidget(chevron, 0);
    card->contentLayout()->addLayout(row);
    card->setTapAction(std::move(onTap));
    return card;
}

QStringList ledgerIdsOf(const QList<UtilityCharge>& bills)
{
    QStringList ids;
    for (const UtilityCharge& bill : bills)
        ids.append(*bill.chargeId);
    return ids;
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

QCoro::Task<void> ClosedTenanciesWithBalanceScreen::load()
{
    QPointer<ClosedTenanciesWithBalanceScreen> self(this);
    m_status = LoadStatus::loading;
    m_error.reset();
    render();

    SupabaseTenancyRepository* tenancies = m_tenancies.get();
    SupabaseTenantRepository* tenants = m_tenants.get();
    SupabaseUnitRepository* units = m_units.get();
    SupabaseRentChargeRepository* rentCharges = m_rentCharges.get();
    SupabasePaymentAllocationRepository* allocations = m_allocations.get();
    SupabaseUtilityChargeRepository* utilityCharges = m_utilityCharges.get();
    SupabaseLateFeeRepository* lateFees = m_lateFees.get();
    SupabaseOtherChargeRepository* otherCharges = m_otherCharges.get();
    if (!tenancies || !tenants || !units || !rentCharges || !allocations || !utilityCharges || !lateFees ||
        !otherCharges) {
        m_status = LoadStatus::error;
        m_error = QString::fromUtf8(kSignInMessage);
        render();
        co_return;
    }

    const QString workspaceId = m_workspaceId;
    try {
        const PortfolioLookups lookups = co_await loadPortfolioLookups(*tenancies, *tenants, *units, workspaceId);
        if (!self || !self->isShown())
            co_return;
        QList<Tenancy> ended;
        for (const Tenancy& tenancy : lookups.tenancies) {
            if (tenancy.state == TenancyState::ended)
                ended.append(tenancy);
        }

        QList<ClosedTenancyBalance> entries;
        for (const Tenancy& tenancy : std::as_const(ended)) {
            const auto unit = lookups.unitById.constFind(tenancy.unitId);
            const bool unitFound = unit != lookups.unitById.constEnd();
            OutstandingChargeSources sources;

            sources.rentCharges = co_await rentCharges->getRentCharges(workspaceId, tenancy.id);
            if (!self || !self->isShown())
                co_return;
            QStringList rentIds;
            for (const RentCharge& charge : std::as_const(sources.rentCharges))
                rentIds.append(charge.id);
            sources.allocations += co_await allocations->getAllocationsForRentCharges(workspaceId, rentIds);
            if (!self || !self->isShown())
                co_return;

            if (unitFound) {
                sources.utilityCharges =
                    tenancyUtilityBills(co_await utilityCharges->getCharges(workspaceId, tenancy.unitId), tenancy.id);
                if (!self || !self->isShown())
                    co_return;
            }
            sources.allocations += co_await allocations->getAllocationsForCharges(workspaceId, ledgerIdsOf(sources.utilityCharges));
            if (!self || !self->isShown())
                co_return;

            sources.lateFees = co_await lateFees->getCharges(workspaceId, tenancy.id);
            if (!self || !self->isShown())
                co_return;
            QStringList lateFeeIds;
            for (const LateFeeCharge& fee : unadjustedLateFees(sources.lateFees))
                lateFeeIds.append(fee.chargeId);
            sources.allocations += co_await allocations->getAllocationsForCharges(workspaceId, lateFeeIds);
            if (!self || !self->isShown())
                co_return;

            sources.otherCharges = co_await otherCharges->getCharges(workspaceId, tenancy.id);
            if (!self || !self->isShown())
                co_return;
            QStringList otherIds;
            for (const OtherCharge& charge : std::as_const(sources.otherCharges))
                otherIds.append(charge.chargeId);
            sources.allocations += co_await allocations->getAllocationsForCharges(workspaceId, otherIds);
            if (!self || !self->isShown())
                co_return;

            ClosedTenancyBalance entry;
            entry.items = buildOutstandingChargeItems(sources, UtilityItemLabel::generic);
            for (const OutstandingChargeItem& item : std::as_const(entry.items))
                entry.totalOutstandingMinorUnits += item.outstandingMinorUnits;
            if (entry.totalOutstandingMinorUnits < 1)
                continue;
            entry.tenancy = tenancy;
            entry.tenantName = lookups.tenantNameById.value(tenancy.tenantId, QStringLiteral("Unknown tenant"));
            if (unitFound) {
                entry.propertyName = unit->propertyName;
                entry.unitLabel = unit->label;
            }
            entries.append(entry);
        }
        m_entries = entries;
        m_status = LoadStatus::loaded;
        render();
        co_return;
    } catch (...) {
        // Whatever failed, the page has one sentence for it.
    }
    if (!self || !self->isShown())
        co_return;
    m_status = LoadStatus::error;
    m_error = QString::fromUtf8(kLoadFailedMessage);
    render();
}

void ClosedTenanciesWithBalanceScreen::render()
{
    if (m_status == LoadStatus::loaded && m_entries.isEmpty()) {
        m_body->showEmpty(QStringLiteral("task_alt"), QString::fromUtf8(kEmptyMessage));
        return;
    }
    showLoadStatus(*m_body, m_status, m_error, [this] { return buildList(); });
}

QWidget* ClosedTenanciesWithBalanceScreen::buildList()
{
    auto* list = new MaxWidthColumn(QWIDGETSIZE_MAX, nullptr, 16);
    list->setObjectName(QStringLiteral("closedTenanciesList"));
    list->columnLayout()->setSpacing(8);
    for (const ClosedTenancyBalance& entry : std::as_const(m_entries))
        list->columnLayout()->addWidget(balanceCard(entry, [this, entry] { recordPayment(entry); }));
    list->columnLayout()->addStretch(1);
    return list;
}

QCoro::Task<void> ClosedTenanciesWithBalanceScreen::recordPayment(ClosedTenancyBalance entry)
{
    if (!m_payments.get())
        co_return;
    QPointer<ClosedTenanciesWithBalanceScreen> self(this);
    const QString tenancyId = entry.tenancy.id;
    const QList<OutstandingChargeItem> items = entry.items;
    RecordPaymentDialog::Submit submit = [this, tenancyId, items](RecordPaymentSubmission payment) {
        return submitPayment(tenancyId, items, std::move(payment));
    };
    const std::optional<bool> recorded = co_await RecordPaymentDialog::show(this, std::move(submit), entry.items);
    if (!self || !self->isShown() || !recorded || !*recorded)
        co_return;
    co_await self->load();
}

QCoro::Task<void> ClosedTenanciesWithBalanceScreen::submitPayment(QString tenancyId, QList<OutstandingChargeItem> items,
                                                                  RecordPaymentSubmission payment)
{
    SupabasePaymentRepository* payments = m_payments.get();
    if (!payments)
        throw std::logic_error("No back end to record the payment.");
    QHash<QString, OutstandingChargeKind> kindById;
    for (const OutstandingChargeItem& item : std::as_const(items))
        kindById.insert(item.chargeRefId, item.kind);
    QList<PaymentAllocationLine> lines;
    for (const auto& [chargeRefId, amount] : std::as_const(payment.allocationsByChargeId)) {
        if (amount > 0)
            lines.append({payableChargeType(kindById.value(chargeRefId)), chargeRefId, amount});
    }
    co_await payments->recordPaymentWithAllocations(m_workspaceId, tenancyId, payment.amountMinorUnits, payment.method,
                                                    payment.paidAt, payment.referenceNote, lines, payment.paymentKey);
}
