#pragma once

#include "production/repositories/unit_repository.h"

class BackendError;
class SupabaseClient;

// UnitRepository over the table `units`. Every read and write selects the unit with its property's
// name and type and its tenancies with their tenants' names, from which the occupancy follows.
class SupabaseUnitRepository : public UnitRepository {
public:
    explicit SupabaseUnitRepository(SupabaseClient& client);

    QCoro::Task<QList<RentalUnit>> getUnits(QString workspaceId,
                                            std::optional<QString> propertyId = std::nullopt) override;
    QCoro::Task<std::optional<RentalUnit>> getUnit(QString unitId) override;
    QCoro::Task<RentalUnit> createUnit(QString label, qint64 monthlyRent, QString propertyId, QString workspaceId,
                                       std::optional<QString> requestKey = std::nullopt) override;
    QCoro::Task<RentalUnit> updateUnit(QString unitId, QString label, qint64 monthlyRent) override;
    QCoro::Task<void> archiveUnit(QString unitId) override;

    // The sentence for an error answer of the back end, reads included. A duplicate key is a
    // second unit of that label in the property.
    static QString messageFor(const BackendError& error);

    static constexpr const char* kSelection = "*, properties(name, type), tenancies(id, state, tenants(full_name))";
    static constexpr const char* kDuplicateLabelMessage = "This property already has a unit with that name.";
    static constexpr const char* kFallbackMessage = "Something went wrong saving this unit. Please try again.";
    static constexpr const char* kKeyUsedMessage =
        "This unit was already saved with other details. Close the dialog and check the units.";
    // What the back end's refusal to archive a unit with an active tenancy names (a check violation).
    static constexpr const char* kArchiveRefusal = "units_archive_active_tenancy";

private:
    SupabaseClient& m_client;
};
