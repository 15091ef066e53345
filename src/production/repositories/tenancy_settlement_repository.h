#pragma once

#include "production/entities/allocation_lines.h"
#include "production/entities/settlement.h"

#include <QDate>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// Move-out settlement of a tenancy, computed and booked by the back end. Failures are
// TenancySettlementFailure.
class TenancySettlementRepository {
public:
    virtual ~TenancySettlementRepository() = default;

    // What a move-out on `moveOutDate` would settle.
    virtual QCoro::Task<SettlementPreview> previewSettlement(QString workspaceId, QString tenancyId,
                                                             QDate moveOutDate) = 0;
    // Ends the tenancy, applies the deposit as allocated (lines in the given order), refunds the rest
    // and issues any tenant credit. A `requestKey` (production/repositories/request_key.h) names the
    // settlement: a try whose key is booked already answers with that settlement, and so does a
    // settlement asked again with the same date and allocation.
    virtual QCoro::Task<TenancySettlement> settleMoveOut(QString workspaceId, QString tenancyId, QDate moveOutDate,
                                                         QList<DepositAllocationLine> depositAllocations,
                                                         std::optional<QString> requestKey = std::nullopt) = 0;
    // The tenancy's settlement as it was booked; nothing while it is not settled.
    virtual QCoro::Task<std::optional<TenancySettlement>> getSettlement(QString workspaceId, QString tenancyId) = 0;
    // The settlement's statement, in display order.
    virtual QCoro::Task<QList<SettlementStatementLine>> getStatementLines(QString workspaceId,
                                                                          QString settlementId) = 0;
};
