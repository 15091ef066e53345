#pragma once

#include "core/widgets/page_load_tracker.h"
#include "features/rent/domain/payment_details.h"
#include "platform/ui/scoped_task.h"
#include "production/entities/payment.h"
#include "production/entities/tenant.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

struct TenancyLedger;
struct TenancyLedgerRepositories;

// Reads the ledger of one tenancy, in the scope of the page it is read for, and holds the last one
// read: its rent charges (due date ascending), its payments (newest first), its utility bills, late
// fees and other charges, the late-fee rule and what is allocated, and then, one by one as they
// arrive, the details of every payment with a receipt. A later load replaces one still under way.
// Tells through its signals when a load starts, fails or has its ledger, and when a payment's details
// arrived for the loaded ledger.
class TenancyLedgerLoader : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kGenericLoadError = "Something went wrong loading rent. Please try again.";
    static constexpr const char* kSignInMessage = "Sign in to see rent.";

    // `pageTasks` is the scope of the page the ledger is read for.
    TenancyLedgerLoader(TaskScope& pageTasks, QString workspaceId, Tenant tenant, QObject* parent = nullptr);
    ~TenancyLedgerLoader() override;

    TaskScope& tasks() { return m_tasks; }

    ScopedTask<> load();

    PageLoadStatus status() const { return m_load.status(); }
    QString errorText() const { return m_load.errorText(); }
    int readCount() const { return m_load.readCount(); }

    // The ledger last read; empty before the first one.
    const TenancyLedger& ledger() const { return *m_ledger; }
    // The details of the payments read so far, by payment id.
    const QHash<QString, PaymentDetailsData>& paymentDetails() const { return m_detailsCache; }

    // The repositories of the ledger, created on first use and shared with the writes to it; none
    // while the back-end client has not started.
    std::shared_ptr<TenancyLedgerRepositories> repositories();

Q_SIGNALS:
    void loadStarted();
    void loadFailed(const QString& message);
    void loaded();
    void paymentDetailsArrived();

private:
    void fail(const QString& message);
    ScopedTask<> loadPaymentDetails(QList<Payment> payments);
    ScopedTask<> loadOnePaymentDetails(Payment payment, PaymentReceiptSnapshot receipt,
                                       std::shared_ptr<TenancyLedgerRepositories> repositories);

    TaskScope& m_tasks;
    const QString m_workspaceId;
    const Tenant m_tenant;

    PageLoadTracker m_load;
    std::unique_ptr<TenancyLedger> m_ledger;
    QHash<QString, PaymentDetailsData> m_detailsCache;
    std::shared_ptr<TenancyLedgerRepositories> m_repositories;
};
