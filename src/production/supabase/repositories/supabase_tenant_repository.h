#pragma once

#include "production/repositories/tenant_repository.h"

class BackendError;
class SupabaseClient;

// TenantRepository over the table `tenants`. Every read and write selects the tenant with its
// tenancies, their units and the units' properties, from which the active tenancy's unit,
// property and agreed rent are read.
class SupabaseTenantRepository : public TenantRepository {
public:
    explicit SupabaseTenantRepository(SupabaseClient& client);

    QCoro::Task<QList<Tenant>> getTenants(QString workspaceId) override;
    QCoro::Task<std::optional<Tenant>> getTenant(QString tenantId) override;
    QCoro::Task<Tenant> createTenant(QString fullName, std::optional<QString> phone, QString workspaceId,
                                     std::optional<QString> requestKey = std::nullopt) override;
    QCoro::Task<Tenant> updateTenant(QString tenantId, QString fullName, std::optional<QString> phone) override;
    // Refused with kActiveTenancyMessage, before anything is changed, while the tenant has an
    // active tenancy.
    QCoro::Task<void> archiveTenant(QString tenantId) override;

    // The sentence for an error answer of the back end, reads included.
    static QString messageFor(const BackendError& error);

    static constexpr const char* kSelection =
        "*, tenancies(id, state, agreed_rent_minor_units, unit_id, units(id, label, properties(id, name)))";
    static constexpr const char* kActiveTenancyMessage = "This tenant has an active tenancy. End it before archiving.";
    static constexpr const char* kFallbackMessage = "Something went wrong saving this tenant. Please try again.";
    static constexpr const char* kKeyUsedMessage =
        "This tenant was already saved with other details. Close the dialog and check the tenants.";

private:
    SupabaseClient& m_client;
};
