#pragma once

#include "production/entities/money_to_settle.h"
#include "production/entities/tenancy.h"

#include <QDate>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// Tenancies: read in every state, started, ended, and given a planned move-out date. They are
// never archived or deleted. Failures are TenancyFailure.
class TenancyRepository {
public:
    virtual ~TenancyRepository() = default;

    // Every tenancy of the workspace (only those of `unitId` when given), newest created first.
    virtual QCoro::Task<QList<Tenancy>> getTenancies(QString workspaceId,
                                                     std::optional<QString> unitId = std::nullopt) = 0;
    // Nothing when there is no such tenancy.
    virtual QCoro::Task<std::optional<Tenancy>> getTenancy(QString tenancyId) = 0;
    // An active tenancy of the unit; `dueDay` is the day of the month the rent falls due.
    // A `requestKey` (production/repositories/request_key.h) becomes the new row's id: a try whose
    // key is stored already answers with that row.
    virtual QCoro::Task<Tenancy> startTenancy(QString unitId, QString tenantId, QDate startDate,
                                              qint64 agreedRentMinorUnits, std::optional<int> dueDay,
                                              QString workspaceId,
                                              std::optional<QString> requestKey = std::nullopt) = 0;
    virtual QCoro::Task<Tenancy> endTenancy(QDate endDate, QString tenancyId) = 0;
    // What ending the active tenancy on `endDate` without its move-out settlement would leave
    // unsettled.
    virtual QCoro::Task<MoneyToSettle> getMoneyToSettle(QString workspaceId, QString tenancyId, QDate endDate) = 0;
    // Sets the planned move-out date, or clears it when `date` is nothing.
    virtual QCoro::Task<Tenancy> setPlannedMoveOutDate(std::optional<QDate> date, QString tenancyId) = 0;
};
