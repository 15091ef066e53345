/*
 * Declares the utility charge repository that reads through a table query and writes through two
 * server functions. All of its calls share one borrowed client, and messageFor supplies the
 * sentence when one of them fails.
 */
#pragma once

#include "production/repositories/utility_charge_repository.h"

// Forward declarations are enough here, as both classes are used only by reference.
class BackendError;
class SupabaseClient;

// UtilityChargeRepository over the back end: the table utility_charges and the server functions
// create_utility_charge and generate_due_utility_charges.
class SupabaseUtilityChargeRepository : public UtilityChargeRepository {
public:
    // Keeps a reference and takes no ownership: the client must outlive the repository.
    explicit SupabaseUtilityChargeRepository(SupabaseClient& client);

    // An empty unitId or utilityType leaves that condition out. Default arguments follow the
    // static type, so a call through the contract uses the contract's default.
    QCoro::Task<QList<UtilityCharge>> getCharges(QString workspaceId, std::optional<QString> unitId,
                                                 std::optional<UtilityType> utilityType = std::nullopt) override;
    // To repeat a creation whose outcome is unknown, pass the same requestKey again: it becomes
    // the id of the charge.
    QCoro::Task<UtilityCharge> createCharge(QString workspaceId, QString unitId, std::optional<QString> tenancyId,
                                            UtilityType utilityType, UtilityBillingMode billingMode, QDate periodStart,
                                            QDate periodEnd, std::optional<qint64> previousReadingMilliUnits,
                                            std::optional<qint64> currentReadingMilliUnits,
                                            std::optional<qint64> rateMinorUnits,
                                            std::optional<qint64> fixedChargeMinorUnits, qint64 totalAmountMinorUnits,
                                            std::optional<QString> requestKey = std::nullopt) override;
    QCoro::Task<QList<UtilityChargeGenerationResult>> generateDueCharges(QString workspaceId) override;

    // The sentence of a UtilityChargeFailure for a back-end error.
    static QString messageFor(const BackendError& error);

private:
    SupabaseClient& m_client;
};
