#pragma once

#include "features/rent/presentation/move_out_charge_lines.h"
#include "production/entities/settlement.h"
#include "production/entities/tenant.h"

#include <QDate>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class LateFeeRepository;
class OtherChargeRepository;
class PaymentAllocationRepository;
class RentChargeRepository;
class TenancySettlementRepository;
class UtilityChargeRepository;

// The reads of the move-out page for one load, each awaited on its own so that the page drops a load
// that a later one replaced before it asks for more: the settlement booked already, the preview for a
// move-out date, then the lines of what the tenancy still owes. Each read holds the repositories it
// uses by shared pointer, so one still on its way when the page closes, or the loader goes, ends
// cleanly. A repository's failure passes out unchanged.
class MoveOutSettlementLoader {
public:
    struct Repositories {
        std::shared_ptr<TenancySettlementRepository> settlements;
        std::shared_ptr<RentChargeRepository> rentCharges;
        std::shared_ptr<PaymentAllocationRepository> allocations;
        std::shared_ptr<UtilityChargeRepository> utilityCharges;
        std::shared_ptr<LateFeeRepository> lateFees;
        std::shared_ptr<OtherChargeRepository> otherCharges;
    };

    // Nothing when the tenant has no active tenancy or no unit, or a repository is missing (the
    // client has not started).
    static std::optional<MoveOutSettlementLoader> of(QString workspaceId, const Tenant& tenant,
                                                     Repositories repositories);

    // The tenancy's settlement, when it is settled already (from this page with its answer lost, or
    // elsewhere).
    QCoro::Task<std::optional<TenancySettlement>> bookedSettlement() const;
    // What a move-out on `moveOutDate` would settle.
    QCoro::Task<SettlementPreview> preview(QDate moveOutDate) const;
    // The unpaid charges of the tenancy beside `preview`: its rent charges but those of the current
    // cycle and later ones, its utility bills, the late fees not adjusted and its other charges.
    QCoro::Task<MoveOutChargeLines> chargeLines(const SettlementPreview& preview) const;

private:
    MoveOutSettlementLoader(QString workspaceId, QString tenancyId, QString unitId, Repositories repositories);

    QString m_workspaceId;
    QString m_tenancyId;
    QString m_unitId;
    Repositories m_repositories;
};
