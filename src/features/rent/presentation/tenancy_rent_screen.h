#pragma once

#include "core/widgets/page_load_tracker.h"
#include "features/rent/domain/outstanding_charge_item.h"
#include "features/rent/domain/payment_details.h"
#include "features/rent/domain/payment_details_loader.h"
#include "features/rent/presentation/add_other_charge_dialog.h"
#include "features/rent/presentation/add_rent_charge_dialog.h"
#include "features/rent/presentation/late_fee_rule_dialog.h"
#include "features/rent/presentation/payment_success_sheet.h"
#include "features/rent/presentation/record_payment_dialog.h"
#include "features/rent/sharing/share_due_message.h"
#include "platform/ui/completer.h"
#include "platform/ui/page.h"
#include "production/entities/late_fee.h"
#include "production/entities/other_charge.h"
#include "production/entities/payment.h"
#include "production/entities/rent_charge.h"
#include "production/entities/tenant.h"
#include "production/entities/utility.h"
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

struct TenancyLedger;
struct TenancyLedgerRepositories;
class AppBar;
class AppButton;
class LoadStateView;
class QLabel;
class QToolButton;
class QVBoxLayout;

// The ledger of one tenancy: its rent charges with what is outstanding on each, its late fees and
// its payment history, and every action on the tenancy's money (rent and other charges, payments,
// the late-fee rule and waivers, the payment-due message, the planned move-out and the move-out).
// The tenancy's utility bills and other charges are loaded, not listed: they count in what is open
// for payment and in the due message.
class TenancyRentScreen : public Page {
    Q_OBJECT
public:
    using LoadStatus = PageLoadStatus;

    using ShareDueMessage = std::function<QCoro::Task<DueShareOutcome>(QString text)>;

    // The dialogs and pages the ledger opens. Each receives the widget to open over; an empty one
    // leaves its control doing nothing.
    struct Openers {
        using RentChargeSubmit = AddRentChargeDialog::Submit;
        using OtherChargeSubmit = AddOtherChargeDialog::Submit;
        using LateFeeRuleSubmit = LateFeeRuleDialog::Submit;
        using PaymentSubmit = RecordPaymentDialog::Submit;
        using PaymentReload = RecordPaymentDialog::ReloadItems;

        // The created charge, or none when cancelled.
        std::function<Completer<RentCharge>(QWidget*, qint64 defaultAmountMinorUnits, RentChargeSubmit)> addRentCharge;
        std::function<Completer<OtherCharge>(QWidget*, OtherChargeSubmit)> addOtherCharge;
        // The stored rule, or none when cancelled.
        std::function<Completer<LateFeeRule>(QWidget*, std::optional<LateFeeRule>, LateFeeRuleSubmit)> lateFeeRule;
        // The reason as typed, or none when cancelled.
        std::function<Completer<QString>(QWidget*)> waiveLateFee;
        // True when a payment was recorded, none when cancelled.
        std::function<Completer<bool>(QWidget*, PaymentSubmit, QList<OutstandingChargeItem>, PaymentReload)>
            recordPayment;
        std::function<Completer<PaymentSuccessAction>(QWidget*, qint64 amountMinorUnits)> paymentSuccess;
        // The loader keeps the page's repositories alive for as long as it is held.
        std::function<std::unique_ptr<Page>(Payment, std::shared_ptr<PaymentDetailsLoader>,
                                            std::optional<PaymentDetailsData>)>
            paymentDetails;
        // A page that closes with true after a completed settlement.
        std::function<std::unique_ptr<Page>(QString workspaceId, Tenant tenant)> moveOutSettlement;

        // The program's own dialogs and pages.
        static Openers standard();
    };

    TenancyRentScreen(QString workspaceId, Tenant tenant, ShareDueMessage shareDueMessage,
                      Openers openers = Openers::standard(), QWidget* parent = nullptr);
    ~TenancyRentScreen() override;

    // Reloads the ledger (the page starts a load when created).
    ScopedTask<> load();

    // The actions of the page's controls.
    ScopedTask<> addCharge();
    ScopedTask<> recordPayment();
    ScopedTask<> addOtherCharge();
    ScopedTask<> configureLateFeeRule();
    ScopedTask<> waiveLateFee(LateFeeCharge fee);
    // Loads the page again; its open charges then, also into `items`.
    ScopedTask<QList<OutstandingChargeItem>> reloadedItems(std::shared_ptr<QList<OutstandingChargeItem>> items);
    ScopedTask<> sendDue();
    ScopedTask<> planMoveOut();
    ScopedTask<> openMoveOutSettlement();
    ScopedTask<> openPaymentDetails(Payment payment);

    LoadStatus loadStatus() const { return m_load.status(); }
    QString errorText() const { return m_load.errorText(); }
    int loadCount() const { return m_load.readCount(); }
    bool isSendingDue() const { return m_sendingDue; }

    const QList<RentCharge>& rentCharges() const;
    const QList<Payment>& payments() const;
    const QList<LateFeeCharge>& lateFeeCharges() const;
    const std::optional<LateFeeRule>& lateFeeRule() const;
    bool hasPaymentDetails(const QString& paymentId) const { return m_detailsCache.contains(paymentId); }

    // What is still owed on one charge (0 below one paisa).
    qint64 outstandingFor(const RentCharge& charge) const;
    qint64 lateFeesOutstandingMinorUnits() const;
    // The open charges offered to the payment dialog: rent, utility, late-fee and other items.
    QList<OutstandingChargeItem> outstandingItems() const;

    AppBar* appBar() const { return m_appBar; }
    QLabel* placeLabel() const { return m_place; }
    QLabel* agreedRentLabel() const { return m_agreedRent; }
    AppButton* addRentChargeButton() const { return m_addRentButton; }
    AppButton* recordPaymentButton() const { return m_recordButton; }
    AppButton* addOtherChargeButton() const { return m_otherButton; }
    AppButton* lateFeeRuleButton() const { return m_ruleButton; }
    AppButton* sendDueButton() const { return m_sendDueButton; }
    QToolButton* planMoveOutButton() const { return m_planButton; }
    QToolButton* moveOutButton() const { return m_moveOutButton; }
    LoadStateView* body() const { return m_body; }
    QWidget* lateFeesSection() const { return m_lateFeesSection; }
    QLabel* lateFeesOutstandingLabel() const { return m_lateFeesOutstanding; }

    static constexpr const char* kGenericLoadError = "Something went wrong loading rent. Please try again.";
    static constexpr const char* kSignInMessage = "Sign in to see rent.";
    static constexpr const char* kGenericActionError = "Something went wrong. Please try again.";
    static constexpr const char* kRefreshFailedMessage = "Could not refresh. Please try again.";

private:
    // Loading (tenancy_rent_screen.cpp).
    void startLoad();
    void showLoadError(const QString& message);
    // The repositories, created on first use; none while the back-end client has not started.
    std::shared_ptr<TenancyLedgerRepositories> repositories();
    ScopedTask<> loadPaymentDetails(QList<Payment> payments);
    ScopedTask<> loadOnePaymentDetails(Payment payment, PaymentReceiptSnapshot receipt,
                                       std::shared_ptr<TenancyLedgerRepositories> repositories);

    // The header and the ledger's sections (tenancy_rent_view.cpp).
    QWidget* buildHeader();
    void updateRuleButton();
    void showLedger();
    void showHistory();

    // The actions' helpers (tenancy_rent_actions.cpp).
    void startSendDue();
    ScopedTask<> showPaymentSuccess(Payment payment);

    const QString m_workspaceId;
    const Tenant m_tenant;
    const ShareDueMessage m_shareDueMessage;
    const Openers m_openers;

    PageLoadTracker m_load;
    std::unique_ptr<TenancyLedger> m_ledger;
    QHash<QString, PaymentDetailsData> m_detailsCache;
    bool m_sendingDue = false;

    std::shared_ptr<TenancyLedgerRepositories> m_repositories;

    AppBar* m_appBar;
    QToolButton* m_planButton;
    QToolButton* m_moveOutButton;
    QLabel* m_place;
    QLabel* m_agreedRent;
    AppButton* m_addRentButton;
    AppButton* m_recordButton;
    AppButton* m_otherButton;
    AppButton* m_ruleButton;
    AppButton* m_sendDueButton;
    LoadStateView* m_body;
    QVBoxLayout* m_sections;
    QWidget* m_lateFeesSection = nullptr;
    QLabel* m_lateFeesOutstanding = nullptr;
    QVBoxLayout* m_historyColumn = nullptr;
};
