#pragma once

#include "core/widgets/page_load_tracker.h"
#include "features/rent/presentation/move_out_charge_lines.h"
#include "features/rent/presentation/move_out_deposit_allocation.h"
#include "platform/ui/page.h"
#include "production/entities/other_charge.h"
#include "production/entities/settlement.h"
#include "production/entities/tenant.h"
#include "production/repositories/late_fee_repository.h"
#include "production/repositories/other_charge_repository.h"
#include "production/repositories/payment_allocation_repository.h"
#include "production/repositories/rent_charge_repository.h"
#include "production/repositories/tenancy_settlement_repository.h"
#include "production/repositories/utility_charge_repository.h"
#include "production/supabase/lazy_repository.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>

#include <functional>
#include <map>
#include <optional>

class AppButton;
class AppCard;
class AppTextField;
class QPushButton;
class DatePickerField;
class LoadStateView;
class QLabel;
class QVBoxLayout;

// "Move Out": settles a tenant's active tenancy. For the chosen move-out date it shows what the
// tenant still owes, how the deposit held would be applied and the net position; on confirmation
// the back end ends the tenancy and books the settlement, and the page shows the settled figures
// with the statement download. Pushed with a boolean result: true when the user leaves the result
// with "Done".
class MoveOutSettlementScreen : public Page {
    Q_OBJECT
public:
    using LoadStatus = PageLoadStatus;

    // The add-charge dialog: opened over `opener` with the callback that stores the charge;
    // completes with the stored charge, or nothing when cancelled. The other charge dialog unless
    // replaced.
    using OtherChargeSubmit =
        std::function<QCoro::Task<OtherCharge>(qint64 amountMinorUnits, QDate chargeDate, QString description)>;
    using AddOtherChargeOpener =
        std::function<QCoro::Task<std::optional<OtherCharge>>(Page& opener, OtherChargeSubmit submit)>;

    MoveOutSettlementScreen(QString workspaceId, Tenant tenant, QWidget* parent = nullptr);
    ~MoveOutSettlementScreen() override;

    void setAddOtherChargeOpener(AddOtherChargeOpener opener) { m_addOtherChargeOpener = std::move(opener); }

    // What picking a date in the move-out date field does.
    void pickMoveOutDate(QDate date);

    const QString& workspaceId() const { return m_workspaceId; }
    const Tenant& tenant() const { return m_tenant; }
    LoadStatus status() const { return m_load.status(); }
    std::optional<QString> loadError() const { return m_load.shownError(); }
    std::optional<QString> settleError() const { return m_settleError; }
    // The back end's refusal of the chosen move-out date; the page then shows only the date field
    // and the refusal under it.
    std::optional<QString> dateRefusal() const { return m_dateRefusal; }
    const std::optional<TenancySettlement>& settlement() const { return m_settlement; }
    const MoveOutDepositAllocation& allocation() const { return m_allocation; }
    const MoveOutChargeLines& chargeLines() const { return m_lines; }
    QDateTime moveOutDate() const { return m_moveOutDate; }
    bool isAdjusting() const { return m_adjusting; }
    bool isDownloading() const { return m_downloading; }
    std::optional<QString> downloadError() const { return m_downloadError; }
    // The figures of the loaded preview and the allocation as it stands.
    std::optional<MoveOutFigures> figures() const;

    // The key of the current cycle's editor field.
    static constexpr const char* kCurrentCycleKey = "__current_cycle__";

    static constexpr const char* kSignInMessage = "Sign in to see this tenancy.";
    static constexpr const char* kLoadFailedMessage = "Something went wrong loading this settlement. Please try again.";
    static constexpr const char* kSettleFailedMessage = "Something went wrong settling this tenancy. Please try again.";
    static constexpr const char* kFiguresReloadedMessage = "The figures have changed and were reloaded.";
    static constexpr const char* kStatementFailedMessage =
        "Something went wrong generating the statement. Please try again.";

private:
    // The page and its state (move_out_settlement_screen.cpp).
    ScopedTask<> load();
    // The body for the current state: result, spinner, content or error card.
    void render();
    void setAdjusting(bool adjusting);
    void setCurrentCycleAllocation(qint64 amountMinorUnits);
    void setChargeAllocation(const QString& chargeId, qint64 amountMinorUnits);
    void resetAllocationToRecommended();

    // The settlement before it is booked (move_out_settlement_view.cpp).
    QWidget* buildContent();
    DatePickerField* buildMoveOutDateField();
    AppCard* buildDepositCard();
    QWidget* buildAllocationSummary();
    QWidget* buildAllocationEditor();
    QWidget* allocationField(const QString& key, const QString& label, qint64 maximumMinorUnits,
                             std::function<void(qint64)> setter);
    AppTextField* allocationControllerFor(const QString& key, qint64 initialMinorUnits);
    void disposeAllocationControllers();
    // Refreshes what follows the allocation: summary, totals, warning, net position, confirm button.
    void refreshAllocationViews();
    // "Payments and Credit": unallocated money applied and the credit to issue, which follow the
    // deposit allocation; only when the tenancy has such money.
    void refreshCreditCard(const MoveOutFigures& figures);
    // The net position card: what the tenant owes, the refund to pay out and the credit issued.
    void refreshNetLines(const MoveOutOutcome& outcome);

    // What its buttons do (move_out_settlement_actions.cpp).
    ScopedTask<> addOtherCharge();
    ScopedTask<> confirmTapped();
    ScopedTask<> confirm();

    // The booked settlement and its statement (move_out_settlement_result.cpp).
    QWidget* buildSuccess(const TenancySettlement& settlement);
    void refreshDownloadViews();
    ScopedTask<> downloadStatement(TenancySettlement settlement);

    QList<MoveOutChargeLine> eligibleLines() const { return eligibleAllocationLines(m_lines); }

    const QString m_workspaceId;
    const Tenant m_tenant;

    PageLoadTracker m_load;
    QDateTime m_moveOutDate;
    std::optional<QString> m_dateRefusal;
    // The first date the move-out date field offers, once a preview has given it.
    QDate m_tenancyStart;
    std::optional<SettlementPreview> m_preview;
    MoveOutChargeLines m_lines;
    std::optional<QString> m_settleError;
    std::optional<TenancySettlement> m_settlement;
    // The settlement's key, sent with every try of it from this page.
    QString m_settlementKey;
    bool m_downloading = false;
    std::optional<QString> m_downloadError;
    bool m_adjusting = false;
    MoveOutDepositAllocation m_allocation;
    std::map<QString, QPointer<AppTextField>> m_allocationControllers;

    LazyRepository<RentChargeRepository> m_rentCharges;
    LazyRepository<PaymentAllocationRepository> m_allocations;
    LazyRepository<UtilityChargeRepository> m_utilityCharges;
    LazyRepository<LateFeeRepository> m_lateFees;
    LazyRepository<OtherChargeRepository> m_otherCharges;
    LazyRepository<TenancySettlementRepository> m_settlements;

    AddOtherChargeOpener m_addOtherChargeOpener;

    LoadStateView* m_body = nullptr;
    // Parts of the loaded content that follow the allocation.
    QPointer<QWidget> m_allocationArea;
    QPointer<QWidget> m_creditArea;
    QPointer<AppCard> m_creditCard;
    QPointer<QWidget> m_summary;
    QPointer<QWidget> m_editor;
    QPointer<QPushButton> m_adjustButton;
    QPointer<QLabel> m_totalAllocated;
    QPointer<QLabel> m_overAllocation;
    QPointer<QLabel> m_unreadableAllocation;
    QPointer<QWidget> m_netLines;
    QPointer<AppButton> m_confirmButton;
    QPointer<QLabel> m_settleErrorLabel;
    QPointer<QLabel> m_downloadErrorLabel;
    QPointer<AppButton> m_downloadButton;
};
