#pragma once

#include "core/widgets/page_load_tracker.h"
#include "features/rent/presentation/move_out_charge_lines.h"
#include "features/rent/presentation/move_out_deposit_allocation.h"
#include "features/rent/presentation/move_out_deposit_card.h"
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
#include <optional>

class LoadStateView;
class MoveOutSettlementResult;
class MoveOutSettlementView;

// "Move Out": settles a tenant's active tenancy. For the chosen move-out date it shows what the
// tenant still owes, how the deposit held would be applied and the net position; on confirmation
// the back end ends the tenancy and books the settlement, and the page shows the settled figures
// with the statement download. Pushed with a boolean result: true when the user leaves the result
// with "Done".
//
// The page holds what it read (move_out_settlement_loader.h) and runs the settlement and "Add
// charge"; it shows the settlement before it is booked in a MoveOutSettlementView, whose
// MoveOutDepositCard holds the deposit allocation as it is edited, and the booked one in a
// MoveOutSettlementResult.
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
    // The deposit allocation of the shown preview as it stands; none without a preview.
    const MoveOutDepositAllocation& allocation() const;
    const MoveOutChargeLines& chargeLines() const { return m_lines; }
    QDateTime moveOutDate() const { return m_moveOutDate; }
    bool isAdjusting() const;
    bool isDownloading() const;
    std::optional<QString> downloadError() const;
    // The figures of the loaded preview and the allocation as it stands.
    std::optional<MoveOutFigures> figures() const;

    // The key of the current cycle's editor field.
    static constexpr const char* kCurrentCycleKey = MoveOutDepositCard::kCurrentCycleKey;

    static constexpr const char* kSignInMessage = "Sign in to see this tenancy.";
    static constexpr const char* kLoadFailedMessage = "Something went wrong loading this settlement. Please try again.";
    static constexpr const char* kSettleFailedMessage = "Something went wrong settling this tenancy. Please try again.";
    static constexpr const char* kFiguresReloadedMessage = "The figures have changed and were reloaded.";

private:
    ScopedTask<> load();
    // The body for the current state: result, spinner, content or error card.
    void render();
    QWidget* buildView();
    // Tells the shown preview whether a settlement runs and what the last one was refused with.
    void refreshConfirmState();

    ScopedTask<> addOtherCharge();
    ScopedTask<> confirmTapped();
    ScopedTask<> confirm();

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

    LazyRepository<RentChargeRepository> m_rentCharges;
    LazyRepository<PaymentAllocationRepository> m_allocations;
    LazyRepository<UtilityChargeRepository> m_utilityCharges;
    LazyRepository<LateFeeRepository> m_lateFees;
    LazyRepository<OtherChargeRepository> m_otherCharges;
    LazyRepository<TenancySettlementRepository> m_settlements;

    AddOtherChargeOpener m_addOtherChargeOpener;

    LoadStateView* m_body = nullptr;
    // The preview shown, or hidden under a reload; the result once the settlement is booked.
    QPointer<MoveOutSettlementView> m_view;
    QPointer<MoveOutSettlementResult> m_result;
};
