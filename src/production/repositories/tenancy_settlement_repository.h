#pragma once

#include "production/entities/allocation_lines.h"
#include "production/entities/settlement.h"

#include <QDate>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

// Move-out settlement of a tenancy, computed and booked by the back end. Failures are
// TenancySettlementFailure.
class TenancySettlementRepository {
public:
    virtual ~TenancySettlementRepository() = default;

    // What a move-out on `moveOutDate` would settle.
    virtual QCoro::Task<SettlementPreview> previewSettlement(QString workspaceId, QString tenancyId,
                                                             QDate moveOutDate) = 0;
    // Ends the tenancy, applies the deposit as allocated (lines in the given order), refunds the rest
    // and issues any tenant credit.
    virtual QCoro::Task<TenancySettlement> settleMoveOut(QString workspaceId, QString tenancyId, QDate moveOutDate,
                                                         QList<DepositAllocationLine> depositAllocations) = 0;
    // The settlement's statement, in display order.
    virtual QCoro::Task<QList<SettlementStatementLine>> getStatementLines(QString workspaceId,
                                                                          QString settlementId) = 0;
};
