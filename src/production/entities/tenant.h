#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// A person renting; the optional fields after the phone come from the active tenancy.
struct Tenant {
    QString id;
    QString fullName;
    std::optional<QString> phone;
    std::optional<QString> activeTenancyId;
    std::optional<QString> unitId;
    std::optional<QString> unitLabel;
    std::optional<QString> propertyId;
    std::optional<QString> propertyName;
    std::optional<qint64> agreedRent; // whole rupees
};
// Qt values and optionals of them: a long list of these grows by moving its memory.
Q_DECLARE_TYPEINFO(Tenant, Q_RELOCATABLE_TYPE);
