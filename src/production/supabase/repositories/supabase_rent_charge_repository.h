#pragma once

#include "production/repositories/rent_charge_repository.h"

class BackendError;
class SupabaseClient;

// RentChargeRepository over the back end: the table rent_charges and the server functions
// create_rent_charge and generate_due_rent_charges.
class SupabaseRentChargeRepository : public RentChargeRepository {
public:
    explicit SupabaseRentChargeRepository(SupabaseClient& client);

    QCoro::Task<QList<RentCharge>> getRentCharges(QString workspaceId, std::optional<QString> tenancyId = std::nullopt,
                                                  RowsRead rowsRead = {}) override;
    QCoro::Task<RentCharge> createRentCharge(QString workspaceId, QString tenancyId, qint64 amountMinorUnits,
                                             QDate dueDate, std::optional<QString> requestKey = std::nullopt) override;
    QCoro::Task<QList<RentChargeGenerationResult>> generateDueCharges(QString workspaceId) override;

    // The sentence of a RentChargeFailure for a back-end error.
    static QString messageFor(const BackendError& error);

private:
    SupabaseClient& m_client;
};
