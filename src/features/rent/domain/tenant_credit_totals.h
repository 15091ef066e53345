#pragma once

#include "production/entities/tenant_credit.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// What a tenant credit's transactions add up to, in paise.
struct TenantCreditTotals {
    qint64 issued = 0;
    qint64 refunded = 0;
    qint64 remaining() const { return issued - refunded; }
};

TenantCreditTotals tenantCreditTotals(const QList<TenantCreditTransaction>& transactions);

// The property name and the unit label, leaving out an empty one, joined by " • ".
QString propertyAndUnitLine(const QString& propertyName, const QString& unitLabel);
