#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <utility>

class SupabaseClient;

// Live tests' users with workspaces of their own, and what only the database superuser can seed.
namespace LiveWorkspace {

// A new user signed in (see LiveClient::signedInClient) who has created a workspace and owns it.
struct Owner {
    std::unique_ptr<SupabaseClient> client;
    QString userId;
    QString workspaceId;
};
Owner newOwner(const QString& tag, const QString& workspaceName = QStringLiteral("Test Rentals"));

// Makes the user a member of the workspace with `role` ("owner" or "staff").
void addMember(const QString& workspaceId, const QString& userId, const QString& role);

// The first column of the first row of a query run as the database superuser, as psql writes it
// unaligned (an empty text for null or no row). Variables as in LiveClient::runSql.
QString sqlValue(const QString& sql, const QList<std::pair<QString, QString>>& variables = {});

} // namespace LiveWorkspace
