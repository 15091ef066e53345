#pragma once

#include "platform/supabase/supabase_client.h"
#include "production/entities/tenant.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <utility>

// Seeding of live tests: signed-in owners with workspaces of their own, each on a client of its
// own, and what only the database superuser can write (portfolio rows, memberships).
namespace LedgerSeed {

struct Owner {
    std::unique_ptr<SupabaseClient> client;
    QString email;
    QString userId;
    QString workspaceId;
};

struct Tenancy {
    QString propertyId;
    QString unitId;
    QString tenantId;
    QString tenancyId;
};

// A new user, signed in on a client of its own (LiveSignIn::newUserClient), who owns a new
// workspace, named `workspaceName` or else after the tag.
Owner ownerWithWorkspace(const QString& tag, const QString& workspaceName = {});

// Makes the user a member of the workspace with `role` ("owner" or "staff").
void addMember(const QString& workspaceId, const QString& userId, const QString& role);

// The names of the rows addNamedTenancy writes.
struct TenancyNames {
    QString propertyName = QStringLiteral("Lake View");
    QString unitLabel = QStringLiteral("A-101");
    QString tenantName = QStringLiteral("Asha Rao");
};

// A property with one unit, a tenant and an active tenancy of that unit.
Tenancy addTenancy(const QString& workspaceId, const QDate& startDate, qint64 agreedRentMinorUnits,
                   std::optional<int> dueDay = std::nullopt);
// The same with names of the caller's choice.
Tenancy addNamedTenancy(const QString& workspaceId, const TenancyNames& names, const QDate& startDate,
                        qint64 agreedRentMinorUnits, std::optional<int> dueDay = std::nullopt);

// The tenant of a tenancy seeded with `names`, as the tenants page lists it.
Tenant tenantOf(const Tenancy& tenancy, const TenancyNames& names = {});

// A vacant unit in a new property of the workspace; its id.
QString addVacantUnit(const QString& workspaceId);

// The back end's business day (the landlord's local date), by which due dates are judged.
QDate businessToday();

// A fresh identifier that names no row.
QString unknownId();

// One value of a query run as the superuser: the first column of the first row, as psql writes it
// unaligned (an empty text for null or no row). Variables as in LiveClient::runSql.
QString sqlValue(const QString& sql, const QList<std::pair<QString, QString>>& variables = {});

} // namespace LedgerSeed
