#pragma once

#include "production/entities/tenant.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The workspace's tenants, each with the unit and rent of an active tenancy. Failures are
// TenantFailure.
class TenantRepository {
public:
    virtual ~TenantRepository() = default;

    // The tenants not archived, newest first.
    virtual QCoro::Task<QList<Tenant>> getTenants(QString workspaceId) = 0;
    // Archived tenants too; nothing when there is no such tenant.
    virtual QCoro::Task<std::optional<Tenant>> getTenant(QString tenantId) = 0;
    // A `requestKey` (production/repositories/request_key.h) becomes the new row's id: a try whose
    // key is stored already answers with that row.
    virtual QCoro::Task<Tenant> createTenant(QString fullName, std::optional<QString> phone, QString workspaceId,
                                             std::optional<QString> requestKey = std::nullopt) = 0;
    virtual QCoro::Task<Tenant> updateTenant(QString tenantId, QString fullName, std::optional<QString> phone) = 0;
    // Takes the tenant out of the lists; refused while the tenant has an active tenancy.
    virtual QCoro::Task<void> archiveTenant(QString tenantId) = 0;
};
