#pragma once

#include "core/widgets/page_load_tracker.h"
#include "platform/ui/page.h"
#include "production/entities/rental_unit.h"
#include "production/entities/security_deposit.h"
#include "production/entities/tenancy.h"
#include "production/repositories/security_deposit_repository.h"
#include "production/repositories/tenancy_repository.h"
#include "production/repositories/workspace_repository.h"
#include "production/supabase/lazy_repository.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

class LoadStateView;

// "<unit> · Security Deposit": the deposit of one of the unit's tenancies (the current one unless
// another is chosen), its agreed amount, refundable balance and history, with set-up, movements
// and settling once the balance is exactly zero.
class UnitSecurityDepositScreen : public Page {
    Q_OBJECT
public:
    using LoadStatus = PageLoadStatus;

    explicit UnitSecurityDepositScreen(RentalUnit unit, QWidget* parent = nullptr);

    LoadStatus status() const { return m_load.status(); }
    // The load's error, while the page shows one.
    std::optional<QString> errorText() const { return m_load.shownError(); }
    const QList<Tenancy>& tenancies() const { return m_tenancies; }
    std::optional<QString> selectedTenancyId() const { return m_selectedTenancyId; }
    bool isSwitching() const { return m_switching; }
    const std::optional<SecurityDeposit>& deposit() const { return m_deposit; }
    const QList<SecurityDepositTransaction>& transactions() const { return m_transactions; }
    qint64 balanceMinorUnits() const { return computeSecurityDepositBalance(m_transactions); }

    // What choosing a tenancy in the selector does.
    void chooseTenancy(const QString& tenancyId);

    // "Current tenancy", "Ended 5 Mar 2026" or "Tenancy history".
    static QString tenancyLabel(const Tenancy& tenancy);
    // The tenancies a deposit can belong to: the active ones in the order given, then the ended ones
    // by end date (start date when there is none), latest first.
    static QList<Tenancy> listedTenancies(const QList<Tenancy>& tenancies);
    // Under the settle note, for a balance that is not whole rupees: the movement that brings it to 0
    // ("Record a refund or a deduction of ₹0.40 to bring it to ₹0."); empty for whole rupees, which
    // the balance line already gives as they are.
    static QString balanceClearingText(qint64 balanceMinorUnits);

    static constexpr const char* kSignInMessage = "Sign in to see the security deposit.";
    static constexpr const char* kNoTenancyMessage =
        "This unit has never had a tenancy — a security deposit requires one.";
    static constexpr const char* kLoadFailedMessage =
        "Something went wrong loading the security deposit. Please try again.";
    static constexpr const char* kSettleFailedMessage = "Something went wrong settling this deposit.";

private:
    ScopedTask<> load();
    ScopedTask<> loadDeposit(QString workspaceId, QString tenancyId);
    ScopedTask<> setUp();
    ScopedTask<> recordTransaction(SecurityDepositTransactionType type);
    ScopedTask<> settle();
    void render();
    QWidget* buildContent();
    std::optional<Tenancy> selectedTenancy() const;

    const RentalUnit m_unit;
    PageLoadTracker m_load;
    std::optional<QString> m_workspaceId;
    QList<Tenancy> m_tenancies;
    std::optional<QString> m_selectedTenancyId;
    bool m_switching = false;
    std::optional<SecurityDeposit> m_deposit;
    QList<SecurityDepositTransaction> m_transactions;
    bool m_settling = false;

    LazyRepository<WorkspaceRepository> m_workspaces;
    LazyRepository<TenancyRepository> m_tenancyRepository;
    LazyRepository<SecurityDepositRepository> m_deposits;

    LoadStateView* m_body = nullptr;
};
