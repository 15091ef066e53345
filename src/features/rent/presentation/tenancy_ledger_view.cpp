/*
 * Builds a tenancy's ledger page from one loaded ledger and rebuilds it whole on each
 * showLedger(). That call empties the layout, forgets the pointers into the old sections, adds the
 * new ones from top to bottom and ends in showHistory(), which can later run by itself as payment
 * details arrive. The rent and late-fee rows are made by callbacks that run after showLedger() has
 * returned, so they work from captured copies and from `m_ledger`, which is kept as a plain
 * pointer and not owned.
 */
#include "features/rent/presentation/tenancy_ledger_view.h"

#include "core/utils/money_format.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_section_header.h"
#include "core/widgets/clear_layout.h"
#include "core/widgets/virtual_row_list.h"
#include "features/rent/presentation/tenancy_ledger.h"
#include "features/rent/presentation/widgets/late_fee_charge_row.h"
#include "features/rent/presentation/widgets/payment_history_row.h"
#include "features/rent/presentation/widgets/rent_charge_row.h"
#include "platform/clock/clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TenancyLedgerView::TenancyLedgerView(QWidget* parent)
    : QWidget(parent)
    , m_sections(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("tenancySections"));
    m_sections->setContentsMargins(0, 0, 0, 0);
    m_sections->setSpacing(12);
}

void TenancyLedgerView::showLedger(const TenancyLedger& ledger, const QHash<QString, PaymentDetailsData>& details)
{
    clearLayout(m_sections);
    // Set before any row is asked for: the rent rows read what is owed through this pointer when
    // they are made, and showHistory() reads the payments through it on later calls too.
    m_ledger = &ledger;
    // These three point into the sections just cleared. The late-fee pair stays null when the new
    // ledger has no fees, so the accessors don't hand out widgets of the ledger before.
    m_lateFeesSection = nullptr;
    m_lateFeesOutstanding = nullptr;
    m_historyColumn = nullptr;
    // Taken once and captured by the row callback, so a row made after a long scroll is judged
    // against the same moment as the first.
    const QDateTime now = Clock::now();

    m_sections->addWidget(new AppSectionHeader(QStringLiteral("Rent charges")));
    if (ledger.rentCharges.isEmpty()) {
        m_sections->addWidget(new AppEmptyState(QStringLiteral("receipt_long"),
                                                QStringLiteral("No rent charges yet. Add one to get started.")));
    } else {
        auto* card = new AppCard(nullptr, 0);
        card->setObjectName(QStringLiteral("rentChargesCard"));
        auto* rows = new VirtualRowList;
        // The callback outlives this call, so it holds the list by value; a QList copy shares its
        // data until one side changes.
        const QList<RentCharge> charges = ledger.rentCharges;
        rows->setRows(static_cast<int>(charges.size()), [this, charges, now](int index) {
            const RentCharge& charge = charges.at(index);
            return new RentChargeRow(charge, m_ledger->outstandingFor(charge), now);
        });
        card->contentLayout()->addWidget(rows);
        m_sections->addWidget(card);
    }

    if (!ledger.lateFees.isEmpty()) {
        m_lateFeesSection = new QWidget;
        m_lateFeesSection->setObjectName(QStringLiteral("lateFeesSection"));
        auto* section = new QVBoxLayout(m_lateFeesSection);
        section->setContentsMargins(0, 0, 0, 0);
        section->setSpacing(12);
        auto* heading = new QHBoxLayout;
        heading->addWidget(new AppSectionHeader(QStringLiteral("Late fees")), 1);
        m_lateFeesOutstanding =
            new QLabel(formatRupeesOfPaise(ledger.lateFeesOutstandingMinorUnits()) + QStringLiteral(" outstanding"));
        m_lateFeesOutstanding->setObjectName(QStringLiteral("lateFeesOutstanding"));
        heading->addWidget(m_lateFeesOutstanding, 0, Qt::AlignRight | Qt::AlignVCenter);
        section->addLayout(heading);
        auto* card = new AppCard(nullptr, 0);
        card->setObjectName(QStringLiteral("lateFeesCard"));
        auto* rows = new VirtualRowList;
        const QList<LateFeeCharge> fees = ledger.lateFees;
        rows->setRows(static_cast<int>(fees.size()), [this, fees](int index) {
            // The row's action takes the fee by value, as it can be pressed long after this
            // callback has returned.
            const LateFeeCharge fee = fees.at(index);
            return new LateFeeChargeRow(fee, [this, fee] { Q_EMIT waiveRequested(fee); });
        });
        card->contentLayout()->addWidget(rows);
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
    // Needs `m_historyColumn` and `m_ledger`, both set above.
    showHistory(details);
}

void TenancyLedgerView::showHistory(const QHash<QString, PaymentDetailsData>& details)
{
    // Null until the first showLedger(), which sets `m_ledger` in the same call, so this one check
    // covers the pointer used below as well.
    if (!m_historyColumn)
        return;
    clearLayout(m_historyColumn);
    if (m_ledger->payments.isEmpty()) {
        m_historyColumn->addWidget(
            new AppEmptyState(QStringLiteral("payments"), QStringLiteral("No payments recorded yet.")));
        return;
    }
    for (const Payment& payment : m_ledger->payments) {
        // Looked up rather than read with a default, so a payment without details stays an empty
        // optional. With payments A and B and details for B alone, A gets the compact row and B
        // the full one, in the ledger's order.
        const auto cached = details.constFind(payment.id);
        std::optional<PaymentDetailsData> shown;
        if (cached != details.constEnd())
            shown = *cached;
        auto* row = new PaymentHistoryRow(payment, shown, [this, payment] { Q_EMIT paymentOpened(payment); });
        if (!shown) {
            // The compact row sits in a card of its own, like the full one.
            auto* card = new AppCard(nullptr, 0);
            card->contentLayout()->addWidget(row);
            m_historyColumn->addWidget(card);
        } else {
            m_historyColumn->addWidget(row);
        }
    }
}
