#include "features/rent/presentation/tenancy_ledger_loader.h"

#include "features/rent/presentation/tenancy_ledger.h"
#include "features/rent/presentation/tenancy_ledger_repositories.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/ui/failure_message.h"
#include "production/rent_accounting/tenancy_charges_loader.h"
#include "production/repositories/late_fee_failure.h"
#include "production/repositories/payment_failure.h"
#include "production/repositories/rent_charge_failure.h"
#include "production/repositories/utility_charge_failure.h"

#include <QStringList>

#include <algorithm>

TenancyLedgerLoader::TenancyLedgerLoader(TaskScope& pageTasks, QString workspaceId, Tenant tenant, QObject* parent)
    : QObject(parent)
    , m_tasks(pageTasks)
    , m_workspaceId(std::move(workspaceId))
    , m_tenant(std::move(tenant))
    , m_ledger(std::make_unique<TenancyLedger>())
{
}

TenancyLedgerLoader::~TenancyLedgerLoader() = default;

std::shared_ptr<TenancyLedgerRepositories> TenancyLedgerLoader::repositories()
{
    if (!m_repositories)
        m_repositories = TenancyLedgerRepositories::create();
    return m_repositories;
}

ScopedTask<> TenancyLedgerLoader::load()
{
    const int read = m_load.start();
    Q_EMIT loadStarted();

    const std::shared_ptr<TenancyLedgerRepositories> repos = repositories();
    if (!m_tenant.activeTenancyId || !m_tenant.unitId || !repos) {
        fail(QString::fromUtf8(kSignInMessage));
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
        fail(failure);
        co_return;
    }
    *m_ledger = std::move(ledger);
    m_load.setLoaded();
    Q_EMIT loaded();
    loadPaymentDetails(m_ledger->payments);
}

void TenancyLedgerLoader::fail(const QString& message)
{
    m_load.setFailed(message);
    Q_EMIT loadFailed(message);
}

ScopedTask<> TenancyLedgerLoader::loadPaymentDetails(QList<Payment> payments)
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

ScopedTask<> TenancyLedgerLoader::loadOnePaymentDetails(Payment payment, PaymentReceiptSnapshot receipt,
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
    if (m_load.status() == PageLoadStatus::loaded)
        Q_EMIT paymentDetailsArrived();
}
