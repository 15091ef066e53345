#include "features/rent/presentation/tenant_credits_screen.h"

#include "app/theme/app_colors.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/page_text.h"
#include "core/widgets/virtual_row_list.h"
#include "features/rent/domain/portfolio_lookups.h"
#include "features/rent/domain/tenant_credit_totals.h"
#include "features/rent/presentation/close_out_list.h"
#include "features/rent/presentation/tenant_credit_card.h"
#include "features/rent/presentation/tenant_credit_detail_screen.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/ui/navigator.h"
#include "platform/ui/pushed_page_frame.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

TenantCreditsScreen::TenantCreditsScreen(QString workspaceId, QWidget* parent)
    : Page(parent)
    , m_workspaceId(std::move(workspaceId))
{
    setObjectName(QStringLiteral("tenantCreditsScreen"));
    m_body = buildPushedPageFrame(*this, QStringLiteral("Tenant Credits"));
    load();
}

ScopedTask<> TenantCreditsScreen::load()
{
    const int read = m_load.start();
    render();

    const auto credits = m_credits.shared();
    const auto tenancies = m_tenancies.shared();
    const auto tenants = m_tenants.shared();
    const auto units = m_units.shared();
    if (!credits || !tenancies || !tenants || !units) {
        m_load.setFailed(QString::fromUtf8(kSignInMessage));
        render();
        co_return;
    }

    const QString workspaceId = m_workspaceId;
    try {
        const QList<TenantCredit> allCredits = co_await credits->getCreditsForWorkspace(workspaceId);
        const PortfolioLookups lookups = co_await loadPortfolioLookups(*tenancies, *tenants, *units, workspaceId);

        QList<TenantCreditListItem> items;
        for (const TenantCredit& credit : allCredits) {
            TenantCreditListItem item;
            item.credit = credit;
            TenancyParties parties = tenancyParties(lookups, credit.tenancyId);
            item.tenantName = std::move(parties.tenantName);
            item.propertyName = std::move(parties.propertyName);
            item.unitLabel = std::move(parties.unitLabel);
            const QList<TenantCreditTransaction> transactions = co_await credits->getTransactions(credit.id);
            item.remainingMinorUnits = tenantCreditTotals(transactions).remaining();
            items.append(item);
        }
        std::stable_sort(items.begin(), items.end(), [](const TenantCreditListItem& a, const TenantCreditListItem& b) {
            return a.credit.createdAt > b.credit.createdAt;
        });

        m_active.clear();
        m_refunded.clear();
        for (const TenantCreditListItem& item : std::as_const(items)) {
            if (item.credit.state == TenantCreditState::active)
                m_active.append(item);
            else
                m_refunded.append(item);
        }
        if (!m_load.isLatest(read))
            co_return;
        m_load.setLoaded();
        render();
        co_return;
    } catch (...) {
        logCaught("Loading the tenant credits");
        // Whatever failed, the page has one sentence for it.
    }
    if (!m_load.isLatest(read))
        co_return;
    m_load.setFailed(QString::fromUtf8(kLoadFailedMessage));
    render();
}

void TenantCreditsScreen::render()
{
    showCloseOutList(*m_body, m_load, m_active.isEmpty() && m_refunded.isEmpty(),
                     {QStringLiteral("volunteer_activism"), QString::fromUtf8(kEmptyMessage)},
                     [this] { return buildList(); });
}

QWidget* TenantCreditsScreen::buildList()
{
    MaxWidthColumn* list = closeOutListColumn(QStringLiteral("tenantCreditsList"));
    QVBoxLayout* column = list->columnLayout();
    const auto caption = [](const QString& text, const QString& name) {
        return pageLabel(text, name, AppColors::muted, QFont::DemiBold);
    };
    const auto addCards = [this, column](const QList<TenantCreditListItem>& items) {
        column->addWidget(closeOutCards(static_cast<int>(items.size()), [this, items](int index) {
            const TenantCreditListItem item = items.at(index);
            return new TenantCreditCard(item,
                                        [this, item] { startOnce<&TenantCreditsScreen::openDetail>(*this, item); });
        }));
    };
    if (!m_active.isEmpty()) {
        column->addWidget(caption(QStringLiteral("Active credits"), QStringLiteral("activeCaption")));
        addCards(m_active);
        column->addSpacing(12);
    }
    if (!m_refunded.isEmpty()) {
        column->addWidget(caption(QStringLiteral("Fully refunded"), QStringLiteral("refundedCaption")));
        addCards(m_refunded);
    }
    column->addStretch(1);
    return list;
}

ScopedTask<> TenantCreditsScreen::openDetail(TenantCreditListItem item)
{
    Navigator* nav = navigator();
    if (!nav)
        co_return;
    auto detail = std::make_unique<TenantCreditDetailScreen>(m_workspaceId, item.credit.tenancyId, item.tenantName,
                                                             item.propertyName, item.unitLabel);
    co_await nav->push<bool>(std::move(detail));
    co_await load();
}
