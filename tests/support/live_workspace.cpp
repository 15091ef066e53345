#include "support/live_workspace.h"

#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "production/supabase/repositories/supabase_workspace_repository.h"
#include "support/await_task.h"
#include "support/live_client.h"

#include <QTemporaryFile>

#include <stdexcept>

namespace LiveWorkspace {

Owner newOwner(const QString& tag, const QString& workspaceName)
{
    Owner owner;
    owner.client = LiveClient::signedInClient(tag);
    owner.userId = owner.client->auth().currentUser()->id;
    SupabaseWorkspaceRepository workspaces(*owner.client);
    owner.workspaceId = awaitTask(workspaces.createWorkspace(workspaceName)).id;
    return owner;
}

void addMember(const QString& workspaceId, const QString& userId, const QString& role)
{
    LiveClient::runSql(QStringLiteral("insert into public.workspace_members (workspace_id, profile_id, role) "
                                      "values (:'workspace', :'profile', :'role');\n"),
                       {{QStringLiteral("workspace"), workspaceId},
                        {QStringLiteral("profile"), userId},
                        {QStringLiteral("role"), role}});
}

QString sqlValue(const QString& sql, const QList<std::pair<QString, QString>>& variables)
{
    QTemporaryFile output;
    if (!output.open())
        throw std::runtime_error("No temporary file for the query's output.");
    LiveClient::runSql(QStringLiteral("\\pset format unaligned\n\\pset tuples_only on\n\\o %1\n").arg(output.fileName()) +
                           sql,
                       variables);
    output.seek(0);
    return QString::fromUtf8(output.readAll()).section(QLatin1Char('\n'), 0, 0);
}

} // namespace LiveWorkspace
