#pragma once

#include "core/widgets/page_load_tracker.h"
#include "features/rent/domain/outstanding_charge_item.h"
#include "features/rent/presentation/tenancy_ledger_loader.h"
#include "features/rent/presentation/tenancy_rent_actions.h"
#include "features/rent/presentation/tenancy_rent_openers.h"
#include "platform/ui/page.h"
#include "production/entities/late_fee.h"
#include "production/entities/payment.h"
#include "production/entities/rent_charge.h"
#include "production/entities/tenant.h"

#include <QList>
#include <QString>

#include <optional>

class AppBar;
class AppButton;
class LoadStateView;
class QLabel;
class QToolButton;
class TenancyLedgerView;
class TenancyRentHeader;

// The ledger of one tenancy: its rent charges with what is outstanding on each, its late fees and
// its payment history, and every action on the tenancy's money (rent and other charges, payments,
// the late-fee rule and waivers, the payment-due message, the planned move-out and the move-out).
// The tenancy's utility bills and other charges are loaded, not listed: they count in what is open
// for payment and in the due message.
//
// The page reads the ledger through a TenancyLedgerLoader, shows it in a TenancyLedgerView under a
// TenancyRentHeader, and runs the actions on the money through TenancyRentActions; it opens the pages
// pushed from it, a payment's details and the move-out settlement.
class TenancyRentScreen : public Page {
    Q_OBJECT
public:
    using LoadStatus = PageLoadStatus;
    using ShareDueMessage = TenancyRentActions::ShareDueMessage;
    using Openers = TenancyRentOpeners;

    TenancyRentScreen(QString workspaceId, Tenant tenant, ShareDueMessage shareDueMessage,
                      Openers openers = Openers::standard(), QWidget* parent = nullptr);
    ~TenancyRentScreen() override;

    // Reloads the ledger (the page starts a load when created).
    ScopedTask<> load();
    // The actions of the header's buttons, the app bar's "Plan Move-Out" and the waive buttons.
    TenancyRentActions* actions() const { return m_actions; }

    LoadStatus loadStatus() const { return m_ledger->status(); }
    QString errorText() const { return m_ledger->errorText(); }
    int loadCount() const { return m_ledger->readCount(); }
    bool isSendingDue() const { return m_actions->isSendingDue(); }

    const QList<RentCharge>& rentCharges() const;
    const QList<Payment>& payments() const;
    const QList<LateFeeCharge>& lateFeeCharges() const;
    const std::optional<LateFeeRule>& lateFeeRule() const;
    bool hasPaymentDetails(const QString& paymentId) const;

    // What is still owed on one charge (0 below one paisa).
    qint64 outstandingFor(const RentCharge& charge) const;
    qint64 lateFeesOutstandingMinorUnits() const;
    // The open charges offered to the payment dialog: rent, utility, late-fee and other items.
    QList<OutstandingChargeItem> outstandingItems() const;

    AppBar* appBar() const { return m_appBar; }
    QLabel* placeLabel() const;
    QLabel* agreedRentLabel() const;
    AppButton* addRentChargeButton() const;
    AppButton* recordPaymentButton() const;
    AppButton* addOtherChargeButton() const;
    AppButton* lateFeeRuleButton() const;
    AppButton* sendDueButton() const;
    QToolButton* planMoveOutButton() const { return m_planButton; }
    QToolButton* moveOutButton() const { return m_moveOutButton; }
    LoadStateView* body() const { return m_body; }
    QWidget* lateFeesSection() const;
    QLabel* lateFeesOutstandingLabel() const;

    static constexpr const char* kGenericLoadError = TenancyLedgerLoader::kGenericLoadError;
    static constexpr const char* kSignInMessage = TenancyLedgerLoader::kSignInMessage;
    static constexpr const char* kGenericActionError = TenancyRentActions::kGenericActionError;
    static constexpr const char* kRefreshFailedMessage = TenancyRentActions::kRefreshFailedMessage;

private:
    void showLedger();
    ScopedTask<> openMoveOutSettlement();
    ScopedTask<> openPaymentDetails(Payment payment);

    const QString m_workspaceId;
    const Tenant m_tenant;
    const Openers m_openers;

    TenancyLedgerLoader* m_ledger;
    TenancyRentActions* m_actions;

    AppBar* m_appBar;
    QToolButton* m_planButton;
    QToolButton* m_moveOutButton;
    TenancyRentHeader* m_header;
    LoadStateView* m_body;
    TenancyLedgerView* m_view;
};
