#pragma once

#include "production/entities/rental_unit.h"
#include "production/entities/tenancy.h"
#include "production/entities/tenant.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

class TenancyRepository;
class TenantRepository;
class UnitRepository;

// The workspace's tenancies, tenants and units as the close-out lists look records up: every
// tenancy as read (newest created first) and by id, the tenants' full names by id and the units
// (archived ones are not among them) by id.
struct PortfolioLookups {
    QList<Tenancy> tenancies;
    QHash<QString, Tenancy> tenancyById;
    QHash<QString, QString> tenantNameById;
    QHash<QString, RentalUnit> unitById;
};

// Who rents under a tenancy and where, as the close-out lists show it: "Unknown tenant" when the
// tenancy or its tenant is not among the workspace's, no property or unit when its unit is not.
struct TenancyParties {
    QString tenantName;
    QString propertyName;
    QString unitLabel;
};
TenancyParties tenancyParties(const PortfolioLookups& lookups, const QString& tenancyId);

// Reads the tenancies, then the tenants, then the units of the workspace, one after another.
QCoro::Task<PortfolioLookups> loadPortfolioLookups(TenancyRepository& tenancies, TenantRepository& tenants,
                                                   UnitRepository& units, QString workspaceId);
