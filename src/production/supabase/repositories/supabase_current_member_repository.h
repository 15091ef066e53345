#pragma once

#include "production/repositories/current_member_repository.h"

#include <QString>

#include <optional>

class SupabaseClient;

// CurrentMemberRepository over the back end: the signed-in user's membership row with the
// profile's full name. Every error passes on unchanged.
class SupabaseCurrentMemberRepository : public CurrentMemberRepository {
public:
    explicit SupabaseCurrentMemberRepository(SupabaseClient& client);

    QCoro::Task<CurrentMember> getCurrentMember() override;

    // The name shown without a usable profile name: the text before the first at sign of the
    // address; the whole address when it has no at sign or begins with one; "Signed in" without one.
    static QString fallbackDisplayName(const std::optional<QString>& email);

private:
    SupabaseClient& m_client;
};
