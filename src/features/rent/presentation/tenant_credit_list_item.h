#pragma once

#include "production/entities/tenant_credit.h"

#include <QString>
#include <QtGlobal>

// One entry of the tenant credits page.
struct TenantCreditListItem {
    TenantCredit credit;
    QString tenantName;   // "Unknown tenant" when the tenancy or the tenant is not found
    QString propertyName; // "" when the unit is not found
    QString unitLabel;    // "" when the unit is not found
    qint64 remainingMinorUnits = 0;
};
