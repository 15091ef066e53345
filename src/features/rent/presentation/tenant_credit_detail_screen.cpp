/*
 * Shows the credit of one tenancy with its totals and movements, and lets the user refund it while
 * it is active. load() reads the credit and then its transactions, records the outcome in m_load,
 * and render() turns that state into widgets. refund() runs the dialog and loads again when the
 * stored figures may have changed, so amounts on the page come from a read and are not adjusted
 * locally. Loads can overlap, and a read overtaken by a newer one is dropped without touching the
 * page.
 */
#include "features/rent/presentation/tenant_credit_detail_screen.h"

#include "app/theme/app_colors.h"
#include "core/utils/money_format.h"
#include "core/utils/short_date.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/icons.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/page_text.h"
#include "features/rent/presentation/tenant_credit_refund_dialog.h"
#include "platform/clock/clock.h"
#include "platform/ui/failure_message.h"
#include "platform/ui/pushed_page_frame.h"
#include "production/repositories/tenant_credit_failure.h"
#include "production/repositories/write_outcome_watch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A label on the left and an amount on the right; emphasised, both semi-bold and the amount blue.
QWidget* amountRow(const QString& text, qint64 amountMinorUnits, bool emphasized)
{
    const QFont::Weight weight = emphasized ? QFont::DemiBold : QFont::Normal;
    QLabel* label = pageLabel(text, QStringLiteral("amountLabel"), AppColors::ink, weight);
    auto* amount = pageLabel(formatRupeesWithPaise(amountMinorUnits), QStringLiteral("amountValue"),
                             emphasized ? AppColors::primary : AppColors::ink, weight);
    return labelledAmountRow(QStringLiteral("amountRow"), label, amount);
}

// One movement of the credit: a refund goes out (grey), the issuing comes in (blue).
QWidget* transactionRow(const TenantCreditTransaction& transaction)
{
    auto* card = new AppCard(nullptr, 12);
    card->setObjectName(QStringLiteral("creditTransactionRow"));
    // Two looks only: a movement that is not a refund is shown as the issuing of the credit.
    const bool refund = transaction.type == TenantCreditTransactionType::refunded;
    const QRgb tone = refund ? AppColors::muted : AppColors::primary;
    auto* icon = new QLabel;
    icon->setPixmap(Icons::pixmap(refund ? QStringLiteral("call_made") : QStringLiteral("call_received"), color(tone),
                                  22, card->devicePixelRatioF()));
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(pageLabel(refund ? QStringLiteral("Refund to tenant") : QStringLiteral("Credit issued"),
                              QStringLiteral("transactionTitle"), AppColors::ink, QFont::DemiBold));
    // An absent and an empty reason are treated alike, so no blank line appears under the title.
    if (transaction.reason && !transaction.reason->isEmpty())
        text->addWidget(pageLabel(*transaction.reason, QStringLiteral("transactionReason"), AppColors::muted));
    auto* amount = pageLabel(formatRupeesWithPaise(transaction.amountMinorUnits), QStringLiteral("transactionAmount"),
                             AppColors::ink);
    amount->setWordWrap(false);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(text, 1);
    row->addWidget(amount, 0);
    card->contentLayout()->addLayout(row);
    return card;
}

// Records a refund of the credit; it keeps the repository until the refund has come back.
QCoro::Task<void> refundCreditWith(std::shared_ptr<TenantCreditRepository> credits, QString workspaceId,
                                   QString creditId, qint64 amountMinorUnits, std::optional<QString> note,
                                   QString refundKey)
{
    // The refund is dated with the day on which it is submitted, not the day the dialog was
    // opened. A failure is not caught here and passes on to whoever awaits the task.
    co_await credits->refundCredit(workspaceId, creditId, amountMinorUnits, Clock::today(), std::move(note),
                                   std::move(refundKey));
}

} // namespace

TenantCreditDetailScreen::TenantCreditDetailScreen(QString workspaceId, QString tenancyId, QString tenantName,
                                                   QString propertyName, QString unitLabel, QWidget* parent)
    : Page(parent)
    , m_workspaceId(std::move(workspaceId))
    , m_tenancyId(std::move(tenancyId))
    , m_tenantName(std::move(tenantName))
    , m_propertyName(std::move(propertyName))
    , m_unitLabel(std::move(unitLabel))
{
    setObjectName(QStringLiteral("tenantCreditDetailScreen"));
    m_body = buildPushedPageFrame(*this, QStringLiteral("Tenant Credit"));
    m_body->setRetryAction([this] { startOnce<&TenantCreditDetailScreen::load>(*this); });
    load();
}

ScopedTask<> TenantCreditDetailScreen::load()
{
    // Numbers this read so that its answer can be recognised as outdated. If a second load starts
    // while the first is waiting, isLatest() is false for the first, which then ends without
    // changing the credit, the status or the widgets.
    const int read = m_load.start();
    render();

    const auto credits = m_credits.shared();
    // No check for a newer read is needed here, since nothing has been awaited since start().
    if (!credits) {
        m_load.setFailed(QString::fromUtf8(kSignInMessage));
        render();
        co_return;
    }
    QString failure;
    try {
        const std::optional<TenantCredit> credit = co_await credits->getCredit(m_workspaceId, m_tenancyId);
        // A tenancy without a credit is no exception, but it shares the failure path below with
        // its own message.
        if (!credit) {
            failure = QString::fromUtf8(kNotFoundMessage);
        } else {
            // Both reads finish before either member is assigned, so m_credit and m_transactions
            // change together. If this second read fails, both keep their earlier values.
            const QList<TenantCreditTransaction> transactions = co_await credits->getTransactions(credit->id);
            if (!m_load.isLatest(read))
                co_return;
            m_credit = credit;
            m_transactions = transactions;
            m_load.setLoaded();
            render();
            co_return;
        }
    } catch (...) {
        // A TenantCreditFailure supplies its own message, and anything else gets the general text.
        // No exception leaves load(), which matters because the constructor drops the task it
        // starts.
        failure =
            failureMessageOr<TenantCreditFailure>(std::current_exception(), QString::fromUtf8(kLoadFailedMessage));
    }
    // The failure of an outdated read must not replace what a newer one has shown.
    if (!m_load.isLatest(read))
        co_return;
    m_load.setFailed(failure);
    render();
}

void TenantCreditDetailScreen::render()
{
    showLoadTracker(*m_body, m_load, [this] { return buildContent(); });
}

// Needs m_credit to be set, as it is dereferenced without a check. load() assigns it before
// setLoaded(), and that order has to stay.
QWidget* TenantCreditDetailScreen::buildContent()
{
    auto* scroll = new MaxWidthColumn(640);
    scroll->setObjectName(QStringLiteral("tenantCreditContent"));
    QVBoxLayout* column = scroll->columnLayout();
    const TenantCreditTotals figures = totals();
    const bool active = m_credit->state == TenantCreditState::active;

    auto* card = new AppCard(nullptr, 20);
    card->setObjectName(QStringLiteral("tenantCreditCard"));
    QVBoxLayout* rows = card->contentLayout();
    rows->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->addWidget(pageLabel(m_tenantName, QStringLiteral("creditTenantName"), AppColors::ink, QFont::Bold, 1.4),
                       1);
    auto* badge = new AppStatusBadge(AppStatus::active, active ? QStringLiteral("Active") : QStringLiteral("Refunded"));
    badge->setObjectName(QStringLiteral("creditBadge"));
    heading->addWidget(badge, 0, Qt::AlignTop);
    rows->addLayout(heading);
    rows->addWidget(
        pageLabel(propertyAndUnitLine(m_propertyName, m_unitLabel), QStringLiteral("creditPlace"), AppColors::muted));
    rows->addWidget(amountRow(QStringLiteral("Original credit"), figures.issued, false));
    rows->addWidget(amountRow(QStringLiteral("Refunded so far"), figures.refunded, false));
    rows->addWidget(dividerLine());
    rows->addWidget(amountRow(QStringLiteral("Remaining balance"), figures.remaining(), true));
    rows->addWidget(pageLabel(QStringLiteral("Created from Move-Out Settlement"), QStringLiteral("creditSource"),
                              AppColors::muted));
    // date() gives the day in the time zone the timestamp carries; no conversion to local time
    // takes place here.
    rows->addWidget(pageLabel(QStringLiteral("Created ") + formatShortDate(m_credit->createdAt.date()),
                              QStringLiteral("creditCreated"), AppColors::muted));
    // A refunded credit gets no button, so refund() cannot be started from its page.
    if (active) {
        auto* refundButton = new AppButton(QStringLiteral("Refund"));
        refundButton->setObjectName(QStringLiteral("refundButton"));
        refundButton->setSymbol(QStringLiteral("currency_rupee"));
        refundButton->setAction([this] { startOnce<&TenantCreditDetailScreen::refund>(*this); });
        rows->addWidget(refundButton, 0, Qt::AlignLeft);
    }
    column->addWidget(card);

    column->addWidget(pageLabel(QStringLiteral("Refund history"), QStringLiteral("historyCaption"), AppColors::ink,
                                QFont::DemiBold, 1.1));
    if (m_transactions.isEmpty()) {
        column->addWidget(
            pageLabel(QStringLiteral("No activity yet."), QStringLiteral("noActivity"), AppColors::muted));
    } else {
        // Walks the list from its end, so the last transaction read comes first on the page: an
        // issue followed by refunds A and B is shown as B, A, issue.
        for (auto it = m_transactions.crbegin(); it != m_transactions.crend(); ++it)
            column->addWidget(transactionRow(*it));
    }
    column->addStretch(1);
    return scroll;
}

ScopedTask<> TenantCreditDetailScreen::refund()
{
    // Held in a local so that the repository outlives the wait for the dialog, whatever becomes of
    // m_credits meanwhile.
    std::shared_ptr<TenantCreditRepository> credits = m_credits.shared();
    if (!credits || !m_credit)
        co_return;
    // Copies for the submit function, which therefore does not depend on the page. A reload may
    // replace m_credit while the dialog is open, and the refund still goes to the credit the
    // dialog was opened for.
    const QString workspaceId = m_workspaceId;
    const QString creditId = m_credit->id;
    // Wraps the submit function to note how a submission ended. It lives in this coroutine's
    // frame, so it can still be asked after the dialog has closed.
    WriteOutcomeWatch outcome;
    TenantCreditRefundDialog::Submit submit = outcome.watch(TenantCreditRefundDialog::Submit(
        [credits, workspaceId, creditId](qint64 amountMinorUnits, std::optional<QString> note, QString refundKey) {
            // The lambda is no coroutine itself: it passes copies to one whose parameters are
            // taken by value, so a refund under way does not rely on the lambda's captures.
            return refundCreditWith(credits, workspaceId, creditId, amountMinorUnits, std::move(note),
                                    std::move(refundKey));
        }));
    // The balance offered is the one known when the dialog opens. An empty result counts as not
    // refunded, so closing the dialog without submitting ends here without another read.
    const std::optional<bool> refunded =
        co_await TenantCreditRefundDialog::show(this, std::move(submit), totals().remaining());
    // Left after a lost answer or a refusal for a balance that changed, the page shows what is.
    if (!refunded.value_or(false) && !outcome.mayHaveWritten() && !outcome.lastRefusedForChangedFigures())
        co_return;
    // Awaited, so refund() does not finish before the new figures, or the error, are on the page.
    co_await load();
}
