#pragma once

#include "production/repositories/other_charge_repository.h"

class BackendError;
class SupabaseClient;

// OtherChargeRepository over the back end: the table other_charges and the server function
// create_other_charge.
class SupabaseOtherChargeRepository : public OtherChargeRepository {
public:
    explicit SupabaseOtherChargeRepository(SupabaseClient& client);

    QCoro::Task<QList<OtherCharge>> getCharges(QString workspaceId,
                                               std::optional<QString> tenancyId = std::nullopt) override;
    QCoro::Task<OtherCharge> createOtherCharge(QString workspaceId, QString tenancyId, QString description,
                                               qint64 amountMinorUnits, QDate chargeDate,
                                               std::optional<QString> requestKey = std::nullopt) override;

    // The sentence of an OtherChargeFailure for a back-end error.
    static QString messageFor(const BackendError& error);

private:
    SupabaseClient& m_client;
};
