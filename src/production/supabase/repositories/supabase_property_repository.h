#pragma once

#include "production/repositories/property_repository.h"

class BackendError;
class SupabaseClient;

// PropertyRepository over the table `properties`. Every read and write selects the property with
// its units and their tenancies, from which the unit counts and the rent are worked out.
class SupabasePropertyRepository : public PropertyRepository {
public:
    explicit SupabasePropertyRepository(SupabaseClient& client);

    QCoro::Task<QList<Property>> getProperties(QString workspaceId) override;
    QCoro::Task<std::optional<Property>> getProperty(QString propertyId) override;
    QCoro::Task<Property> createProperty(QString name, PropertyType type, std::optional<QString> location,
                                         QString workspaceId,
                                         std::optional<QString> requestKey = std::nullopt) override;
    QCoro::Task<Property> updateProperty(QString propertyId, QString name, PropertyType type,
                                         std::optional<QString> location) override;
    QCoro::Task<void> archiveProperty(QString propertyId) override;

    // The sentence for an error answer of the back end, reads included.
    static QString messageFor(const BackendError& error);

    static constexpr const char* kSelection =
        "*, units(id, monthly_rent_minor_units, tenancies(agreed_rent_minor_units, state))";
    static constexpr const char* kFallbackMessage = "Something went wrong saving this property. Please try again.";
    static constexpr const char* kKeyUsedMessage =
        "This property was already saved with other details. Close the dialog and check the properties.";
    // What the back end's refusal to archive a property with an occupied unit names (a check
    // violation).
    static constexpr const char* kArchiveRefusal = "properties_archive_occupied_units";

private:
    SupabaseClient& m_client;
};
