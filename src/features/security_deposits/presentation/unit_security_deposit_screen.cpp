#include "features/security_deposits/presentation/unit_security_deposit_screen.h"

#include "app/theme/app_colors.h"
#include "core/utils/money_format.h"
#include "core/utils/short_date.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/page_text.h"
#include "core/widgets/spinner.h"
#include "core/widgets/virtual_row_list.h"
#include "features/security_deposits/presentation/security_deposit_setup_dialog.h"
#include "features/security_deposits/presentation/security_deposit_transaction_dialog.h"
#include "features/security_deposits/presentation/security_deposit_transaction_row.h"
#include "platform/ui/failure_message.h"
#include "platform/ui/pushed_page_frame.h"
#include "production/repositories/request_key.h"
#include "production/repositories/security_deposit_failure.h"
#include "production/repositories/write_outcome_watch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QWidget* figureRow(const QString& text, qint64 amountMinorUnits, bool emphasized)
{
    const QFont::Weight weight = emphasized ? QFont::Bold : QFont::Normal;
    QLabel* label =
        pageLabel(text, QStringLiteral("figureLabel"), emphasized ? AppColors::ink : AppColors::muted, weight);
    auto* amount = pageLabel(formatRupeesWithPaise(amountMinorUnits), QStringLiteral("figureAmount"), AppColors::ink,
                             weight, emphasized ? 1.2 : 1.0);
    return labelledAmountRow(QStringLiteral("depositFigure"), label, amount);
}

} // namespace

UnitSecurityDepositScreen::UnitSecurityDepositScreen(RentalUnit unit, QWidget* parent)
    : Page(parent)
    , m_unit(std::move(unit))
{
    setObjectName(QStringLiteral("unitSecurityDepositScreen"));
    m_body = buildPushedPageFrame(*this, m_unit.label + QStringLiteral(" · Security Deposit"));
    m_body->setRetryAction([this] { startOnce<&UnitSecurityDepositScreen::load>(*this); });
    load();
}

QString UnitSecurityDepositScreen::tenancyLabel(const Tenancy& tenancy)
{
    if (tenancy.state == TenancyState::active)
        return QStringLiteral("Current tenancy");
    if (tenancy.endDate)
        return QStringLiteral("Ended ") + formatShortDate(*tenancy.endDate);
    return QStringLiteral("Tenancy history");
}

QString UnitSecurityDepositScreen::balanceClearingText(qint64 balanceMinorUnits)
{
    if (balanceMinorUnits % 100 == 0)
        return {};
    if (balanceMinorUnits > 0)
        return QStringLiteral("Record a refund or a deduction of ") + formatRupeesWithPaise(balanceMinorUnits) +
               QStringLiteral(" to bring it to ₹0.");
    return QStringLiteral("Record ") + formatRupeesWithPaise(-balanceMinorUnits) +
           QStringLiteral(" received to bring it to ₹0.");
}

QList<Tenancy> UnitSecurityDepositScreen::listedTenancies(const QList<Tenancy>& tenancies)
{
    QList<Tenancy> active;
    QList<Tenancy> ended;
    for (const Tenancy& tenancy : tenancies) {
        if (tenancy.state == TenancyState::active)
            active.append(tenancy);
        else if (tenancy.state == TenancyState::ended)
            ended.append(tenancy);
    }
    std::stable_sort(ended.begin(), ended.end(), [](const Tenancy& a, const Tenancy& b) {
        return a.endDate.value_or(a.startDate) > b.endDate.value_or(b.startDate);
    });
    return active + ended;
}

std::optional<Tenancy> UnitSecurityDepositScreen::selectedTenancy() const
{
    for (const Tenancy& tenancy : m_tenancies) {
        if (tenancy.id == m_selectedTenancyId)
            return tenancy;
    }
    return std::nullopt;
}

ScopedTask<> UnitSecurityDepositScreen::load()
{
    m_load.start();
    render();

    const auto workspaces = m_workspaces.shared();
    const auto tenancies = m_tenancyRepository.shared();
    if (!workspaces || !tenancies || !m_deposits.shared()) {
        m_load.setFailed(QString::fromUtf8(kSignInMessage));
        render();
        co_return;
    }
    QString failure;
    try {
        const Workspace workspace = co_await workspaces->getCurrentWorkspace();
        const QList<Tenancy> all = co_await tenancies->getTenancies(workspace.id, m_unit.id);
        const QList<Tenancy> listed = listedTenancies(all);
        if (listed.isEmpty()) {
            m_load.setFailed(QString::fromUtf8(kNoTenancyMessage));
            render();
            co_return;
        }
        m_workspaceId = workspace.id;
        m_tenancies = listed;
        // The active tenancies come first in the list, so its first entry is the one to show.
        m_selectedTenancyId = listed.front().id;
        co_await loadDeposit(workspace.id, listed.front().id);
        co_return;
    } catch (...) {
        failure =
            failureMessageOr<SecurityDepositFailure>(std::current_exception(), QString::fromUtf8(kLoadFailedMessage));
    }
    m_load.setFailed(failure);
    render();
}

ScopedTask<> UnitSecurityDepositScreen::loadDeposit(QString workspaceId, QString tenancyId)
{
    const auto deposits = m_deposits.shared();
    if (!deposits)
        co_return;
    QString failure;
    try {
        const std::optional<SecurityDeposit> deposit = co_await deposits->getDeposit(workspaceId, tenancyId);
        QList<SecurityDepositTransaction> transactions;
        if (deposit) {
            transactions = co_await deposits->getTransactions(deposit->id);
        }
        // A later choice of tenancy has taken over.
        if (m_selectedTenancyId != tenancyId)
            co_return;
        m_deposit = deposit;
        m_transactions = transactions;
        m_load.setLoaded();
        m_switching = false;
        render();
        co_return;
    } catch (...) {
        failure =
            failureMessageOr<SecurityDepositFailure>(std::current_exception(), QString::fromUtf8(kLoadFailedMessage));
    }
    if (m_selectedTenancyId != tenancyId)
        co_return;
    m_load.setFailed(failure);
    m_switching = false;
    render();
}

void UnitSecurityDepositScreen::chooseTenancy(const QString& tenancyId)
{
    if (!m_workspaceId || tenancyId == m_selectedTenancyId)
        return;
    m_selectedTenancyId = tenancyId;
    m_switching = true;
    render();
    loadDeposit(*m_workspaceId, tenancyId);
}

void UnitSecurityDepositScreen::render()
{
    showLoadTracker(*m_body, m_load, [this] { return buildContent(); });
}

QWidget* UnitSecurityDepositScreen::buildContent()
{
    auto* scroll = new MaxWidthColumn(720);
    scroll->setObjectName(QStringLiteral("securityDepositContent"));
    QVBoxLayout* column = scroll->columnLayout();
    const std::optional<Tenancy> selected = selectedTenancy();

    if (m_tenancies.size() > 1) {
        auto* selectorCard = new AppCard;
        selectorCard->setObjectName(QStringLiteral("tenancySelectorCard"));
        selectorCard->contentLayout()->addWidget(
            pageLabel(QStringLiteral("Tenancy"), QStringLiteral("selectorCaption"), AppColors::muted));
        auto* selector = new QComboBox;
        selector->setObjectName(QStringLiteral("tenancySelector"));
        for (const Tenancy& tenancy : std::as_const(m_tenancies))
            selector->addItem(tenancyLabel(tenancy), tenancy.id);
        selector->setCurrentIndex(std::max<int>(0, selector->findData(m_selectedTenancyId.value_or(QString()))));
        selector->setEnabled(!m_switching);
        connect(selector, &QComboBox::activated, this,
                [this, selector](int index) { chooseTenancy(selector->itemData(index).toString()); });
        selectorCard->contentLayout()->addWidget(selector);
        column->addWidget(selectorCard);
    }

    if (m_switching) {
        auto* spinner = new Spinner(24);
        spinner->setObjectName(QStringLiteral("switchingSpinner"));
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        column->addStretch(1);
        return scroll;
    }

    auto* card = new AppCard(nullptr, 20);
    card->setObjectName(QStringLiteral("depositCard"));
    QVBoxLayout* rows = card->contentLayout();
    rows->setSpacing(10);
    auto* heading = new QHBoxLayout;
    heading->addWidget(pageLabel(QStringLiteral("Security deposit"), QStringLiteral("depositTitle"), AppColors::ink,
                                 QFont::DemiBold, 1.2),
                       1);
    rows->addLayout(heading);
    if (selected && selected->state != TenancyState::active)
        rows->addWidget(pageLabel(tenancyLabel(*selected), QStringLiteral("depositTenancyLabel"), AppColors::muted));

    if (!m_deposit) {
        rows->addWidget(pageLabel(QStringLiteral("Not set up yet."), QStringLiteral("notSetUp"), AppColors::muted));
        auto* setUpButton = new AppButton(QStringLiteral("Set up security deposit"));
        setUpButton->setObjectName(QStringLiteral("setUpButton"));
        setUpButton->setSymbol(QStringLiteral("add"));
        setUpButton->setAction([this] { startOnce<&UnitSecurityDepositScreen::setUp>(*this); });
        rows->addWidget(setUpButton, 0, Qt::AlignLeft);
        column->addWidget(card);
        column->addStretch(1);
        return scroll;
    }

    const bool settled = m_deposit->state == SecurityDepositState::settled;
    auto* badge = settled ? new AppStatusBadge(AppStatus::paid, QStringLiteral("SETTLED"))
                          : new AppStatusBadge(AppStatus::active);
    badge->setObjectName(QStringLiteral("depositBadge"));
    heading->addWidget(badge, 0, Qt::AlignVCenter);
    const qint64 balance = balanceMinorUnits();
    rows->addWidget(figureRow(QStringLiteral("Agreed amount"), m_deposit->agreedAmountMinorUnits, false));
    rows->addWidget(figureRow(QStringLiteral("Current refundable balance"), balance, true));

    if (!settled) {
        auto* actionRow = new QWidget;
        actionRow->setObjectName(QStringLiteral("depositActions"));
        auto* actions = new FlowLayout(actionRow, 8, 8);
        actions->setContentsMargins(0, 0, 0, 0);
        const auto movementButton = [this](const QString& text, const QString& symbol, const QString& name,
                                           SecurityDepositTransactionType type) {
            auto* button = new AppButton(text, AppButtonVariant::secondary);
            button->setObjectName(name);
            button->setSymbol(symbol);
            button->setAction([this, type] { startOnce<&UnitSecurityDepositScreen::recordTransaction>(*this, type); });
            return button;
        };
        actions->addWidget(movementButton(QStringLiteral("Record received"), QStringLiteral("add"),
                                          QStringLiteral("recordReceivedButton"),
                                          SecurityDepositTransactionType::received));
        actions->addWidget(movementButton(QStringLiteral("Record deduction"), QStringLiteral("remove"),
                                          QStringLiteral("recordDeductionButton"),
                                          SecurityDepositTransactionType::deduction));
        actions->addWidget(movementButton(QStringLiteral("Record refund"), QStringLiteral("undo"),
                                          QStringLiteral("recordRefundButton"),
                                          SecurityDepositTransactionType::refund));
        rows->addWidget(actionRow);

        auto* settleButton = new AppButton(QStringLiteral("Settle deposit"));
        settleButton->setObjectName(QStringLiteral("settleDepositButton"));
        settleButton->setBusy(m_settling);
        if (balance == 0)
            settleButton->setAction([this] { startOnce<&UnitSecurityDepositScreen::settle>(*this); });
        rows->addWidget(settleButton, 0, Qt::AlignLeft);
        if (balance != 0) {
            rows->addWidget(
                pageLabel(QStringLiteral("The balance must be exactly ₹0 before this deposit can be settled."),
                          QStringLiteral("settleNote"), AppColors::muted));
            // Paise left over are easily missed beside the rupees: say what brings the balance to 0.
            if (const QString clearing = balanceClearingText(balance); !clearing.isEmpty())
                rows->addWidget(pageLabel(clearing, QStringLiteral("settleClearingNote"), AppColors::muted));
        }
    }
    column->addWidget(card);

    auto* history = new AppCard(nullptr, 20);
    history->setObjectName(QStringLiteral("historyCard"));
    history->contentLayout()->setSpacing(0);
    history->contentLayout()->addWidget(
        pageLabel(QStringLiteral("History"), QStringLiteral("historyTitle"), AppColors::ink, QFont::DemiBold, 1.2));
    if (m_transactions.isEmpty()) {
        history->contentLayout()->addSpacing(8);
        history->contentLayout()->addWidget(pageLabel(QStringLiteral("No transactions recorded yet."),
                                                      QStringLiteral("noTransactions"), AppColors::muted));
    } else {
        auto* rows = new VirtualRowList;
        rows->setObjectName(QStringLiteral("transactionRows"));
        const QList<SecurityDepositTransaction> transactions = m_transactions;
        rows->setRows(static_cast<int>(transactions.size()),
                      [transactions](int index) { return new SecurityDepositTransactionRow(transactions.at(index)); });
        history->contentLayout()->addWidget(rows);
    }
    column->addWidget(history);
    column->addStretch(1);
    return scroll;
}

ScopedTask<> UnitSecurityDepositScreen::setUp()
{
    const std::optional<Tenancy> tenancy = selectedTenancy();
    std::shared_ptr<SecurityDepositRepository> deposits = m_deposits.shared();
    if (!m_workspaceId || !tenancy || !deposits)
        co_return;
    const QString workspaceId = *m_workspaceId;
    const QString unitId = m_unit.id;
    const QString tenancyId = tenancy->id;
    // The dialog keeps the callback, and with it the repository, until the deposit has come back.
    WriteOutcomeWatch outcome;
    SecurityDepositSetupDialog::Submit submit = outcome.watch(SecurityDepositSetupDialog::Submit(
        [deposits, workspaceId, unitId, tenancyId, key = newRequestKey()](qint64 agreedAmountMinorUnits) {
            return deposits->createDeposit(workspaceId, unitId, tenancyId, agreedAmountMinorUnits, key);
        }));
    const std::optional<SecurityDeposit> deposit = co_await SecurityDepositSetupDialog::show(this, std::move(submit));
    if (m_selectedTenancyId != tenancyId)
        co_return;
    if (!deposit) {
        // Left after a lost answer, the deposit may be set up: the page shows what is.
        if (outcome.mayHaveWritten())
            co_await loadDeposit(workspaceId, tenancyId);
        co_return;
    }
    m_deposit = deposit;
    m_transactions.clear();
    render();
}

ScopedTask<> UnitSecurityDepositScreen::recordTransaction(SecurityDepositTransactionType type)
{
    std::shared_ptr<SecurityDepositRepository> deposits = m_deposits.shared();
    if (!m_workspaceId || !m_deposit || !deposits)
        co_return;
    const QString workspaceId = *m_workspaceId;
    const QString depositId = m_deposit->id;
    const std::optional<QString> tenancyId = m_selectedTenancyId;
    WriteOutcomeWatch outcome;
    SecurityDepositTransactionDialog::Submit submit = outcome.watch(SecurityDepositTransactionDialog::Submit(
        [deposits, workspaceId, depositId, type, key = newRequestKey()](qint64 amountMinorUnits, QDate transactionDate,
                                                                        std::optional<QString> reason) {
            return deposits->addTransaction(workspaceId, depositId, type, amountMinorUnits, transactionDate,
                                            std::move(reason), key);
        }));
    const std::optional<SecurityDepositTransaction> transaction =
        co_await SecurityDepositTransactionDialog::show(this, balanceMinorUnits(), std::move(submit), type);
    if (!m_deposit || m_deposit->id != depositId)
        co_return;
    if (!transaction) {
        // Left after a lost answer, the movement may be booked: the page shows what is.
        if (outcome.mayHaveWritten() && tenancyId)
            co_await loadDeposit(workspaceId, *tenancyId);
        co_return;
    }
    m_transactions.append(*transaction);
    render();
}

ScopedTask<> UnitSecurityDepositScreen::settle()
{
    const auto deposits = m_deposits.shared();
    if (!m_deposit || !deposits || m_settling)
        co_return;
    m_settling = true;
    render();
    const QString depositId = m_deposit->id;
    std::optional<QString> failure;
    try {
        const SecurityDeposit settled = co_await deposits->settle(depositId);
        if (m_deposit && m_deposit->id == depositId)
            m_deposit = settled;
    } catch (...) {
        failure =
            failureMessageOr<SecurityDepositFailure>(std::current_exception(), QString::fromUtf8(kSettleFailedMessage));
    }
    m_settling = false;
    render();
    if (failure)
        showSnackBar(*failure);
}
