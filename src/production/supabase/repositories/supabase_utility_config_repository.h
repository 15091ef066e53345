/*
 * Declares the repository for the utility configurations of a unit, with reads and writes going to
 * one table through a borrowed client. A failed call takes its sentence from messageFor.
 */
#pragma once

#include "production/repositories/utility_config_repository.h"

// Used only by reference here, so the full definitions are left to the source file.
class BackendError;
class SupabaseClient;

// UtilityConfigRepository over the back end: the table utility_configs.
class SupabaseUtilityConfigRepository : public UtilityConfigRepository {
public:
    // The client is not owned and must outlive the repository.
    explicit SupabaseUtilityConfigRepository(SupabaseClient& client);

    // Lists the configurations that are not archived.
    QCoro::Task<QList<UtilityConfig>> getConfigs(QString workspaceId, QString unitId) override;
    // Repeating a creation with the same requestKey names the same row, because the key is used as
    // its id.
    QCoro::Task<UtilityConfig> createConfig(QString workspaceId, QString unitId, UtilityType utilityType,
                                            UtilityBillingMode billingMode, std::optional<QString> meterNumber,
                                            std::optional<qint64> defaultRateMinorUnits,
                                            std::optional<qint64> defaultFixedChargeMinorUnits,
                                            std::optional<QDate> autoBillStartDate,
                                            std::optional<QString> requestKey = std::nullopt) override;
    // Takes the complete settings rather than a list of changes: pass the values to be kept as
    // well. The utility type, unit and workspace are fixed at creation.
    QCoro::Task<UtilityConfig> updateConfig(QString configId, UtilityBillingMode billingMode,
                                            std::optional<QString> meterNumber,
                                            std::optional<qint64> defaultRateMinorUnits,
                                            std::optional<qint64> defaultFixedChargeMinorUnits,
                                            std::optional<QDate> autoBillStartDate) override;

    // The sentence of a UtilityConfigFailure for a back-end error.
    static QString messageFor(const BackendError& error);

private:
    SupabaseClient& m_client;
};
