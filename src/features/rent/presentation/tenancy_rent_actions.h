#pragma once

#include "features/rent/domain/outstanding_charge_item.h"
#include "features/rent/presentation/tenancy_rent_openers.h"
#include "features/rent/sharing/share_due_message.h"
#include "platform/ui/scoped_task.h"
#include "production/entities/late_fee.h"
#include "production/entities/payment.h"
#include "production/entities/tenant.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class Page;
class TenancyLedgerLoader;

// The actions on the money of one tenancy, each with its dialog opened over the ledger's page and run
// in the page's scope: adding a rent or an other charge, the late-fee rule, waiving a fee, recording a
// payment (with the success sheet after it), the payment-due message and the planned move-out. Each
// write's key is made once for the dialog that asks for it and sent with every try from it. After a
// write, or an answer lost after one may have been done, the ledger is read again; the page learns of
// it through the loader's signals, and through this class's of what it is to open or show.
class TenancyRentActions : public QObject {
    Q_OBJECT
public:
    using ShareDueMessage = std::function<QCoro::Task<DueShareOutcome>(QString text)>;

    static constexpr const char* kGenericActionError = "Something went wrong. Please try again.";
    static constexpr const char* kRefreshFailedMessage = "Could not refresh. Please try again.";

    // `page` is the ledger's page, which opens the dialogs and shows the notices; `ledger` reads the
    // tenancy's ledger for it.
    TenancyRentActions(Page& page, QString workspaceId, Tenant tenant, ShareDueMessage shareDueMessage,
                       TenancyRentOpeners openers, TenancyLedgerLoader& ledger, QObject* parent = nullptr);

    TaskScope& tasks();

    ScopedTask<> addCharge();
    ScopedTask<> addOtherCharge();
    ScopedTask<> configureLateFeeRule();
    ScopedTask<> waiveLateFee(LateFeeCharge fee);
    ScopedTask<> recordPayment();
    // Loads the ledger again; its open charges then, also into `items`.
    ScopedTask<QList<OutstandingChargeItem>> reloadedItems(std::shared_ptr<QList<OutstandingChargeItem>> items);
    // Reads the ledger again and shares what is due; a press while it runs does nothing.
    ScopedTask<> sendDue();
    ScopedTask<> planMoveOut();

    bool isSendingDue() const { return m_sendingDue; }

Q_SIGNALS:
    void sendingDueChanged(bool sending);
    // "View receipt" on the success sheet of a recorded payment.
    void receiptRequested(const Payment& payment);

private:
    ScopedTask<> showPaymentSuccess(Payment payment);
    void setSendingDue(bool sending);

    Page& m_page;
    const QString m_workspaceId;
    const Tenant m_tenant;
    const ShareDueMessage m_shareDueMessage;
    const TenancyRentOpeners m_openers;
    TenancyLedgerLoader& m_ledger;
    bool m_sendingDue = false;
};
