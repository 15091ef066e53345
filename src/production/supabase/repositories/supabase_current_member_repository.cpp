#include "production/supabase/repositories/supabase_current_member_repository.h"

#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "production/entities/enumerations.h"
#include "production/repositories/state_error.h"
#include "production/supabase/mappers/workspace_mapper.h"

SupabaseCurrentMemberRepository::SupabaseCurrentMemberRepository(SupabaseClient& client)
    : m_client(client)
{
}

QCoro::Task<CurrentMember> SupabaseCurrentMemberRepository::getCurrentMember()
{
    const std::optional<AuthUser> user = m_client.auth().currentUser();
    if (!user)
        throw StateError(QStringLiteral("getCurrentMember requires a signed-in user."));
    PostgrestQuery query = m_client.from(QStringLiteral("workspace_members"));
    query.select(QStringLiteral("role, profiles(full_name)")).eq(QStringLiteral("profile_id"), user->id).limit(1);
    const std::optional<Json> row = co_await query.maybeSingle();

    CurrentMember member;
    member.displayName = fallbackDisplayName(user->email);
    if (!row)
        co_return member;
    const WorkspaceMemberRow read = workspaceMemberFromRow(*row);
    if (read.profileFullName) {
        const QString name = read.profileFullName->trimmed();
        if (!name.isEmpty())
            member.displayName = name;
    }
    member.role = workspaceRoleFromWord(read.role);
    co_return member;
}
