#include "production/supabase/repositories/supabase_backup_repository.h"

#include "platform/supabase/backend_error.h"
#include "platform/supabase/supabase_client.h"
#include "production/repositories/backup_failure.h"
#include "production/supabase/mappers/row_reading.h"
#include "production/supabase/mappers/workspace_backup_mapper.h"
#include "production/supabase/repositories/guarded_call.h"

namespace {

QCoro::Task<WorkspaceBackupEnvelope> fetchBackup(SupabaseClient& client, QString workspaceId)
{
    Json parameters = Json::object();
    parameters["p_workspace_id"] = textValue(workspaceId);
    QByteArray backup = co_await client.rpcText(QStringLiteral("generate_workspace_backup"), std::move(parameters));
    co_return workspaceBackupFromText(std::move(backup));
}

} // namespace

SupabaseBackupRepository::SupabaseBackupRepository(SupabaseClient& client)
    : m_client(client)
{
}

QString SupabaseBackupRepository::messageFor(const BackendError& error)
{
    const QString& code = error.code();
    if (code == QLatin1String("42501"))
        return QString::fromLatin1(RepositoryFailure::kPermissionMessage);
    if (code == QLatin1String("P0001")) {
        if (error.message().contains(QLatin1String("only the workspace owner"), Qt::CaseSensitive))
            return QString::fromLatin1(kOwnerOnlyMessage);
        if (error.message().contains(QLatin1String("requires an authenticated user"), Qt::CaseSensitive))
            return QString::fromLatin1(kSessionExpiredMessage);
    }
    return QString::fromLatin1(kFallbackMessage);
}

QCoro::Task<WorkspaceBackupEnvelope> SupabaseBackupRepository::generateWorkspaceBackup(QString workspaceId)
{
    co_return co_await guarded<BackupFailure>(&messageFor, fetchBackup(m_client, std::move(workspaceId)));
}
