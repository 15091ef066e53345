#pragma once

#include "production/repositories/current_member_repository.h"

class SupabaseClient;

// CurrentMemberRepository over the back end: the signed-in user's membership row with the
// profile's full name. Every error passes on unchanged.
class SupabaseCurrentMemberRepository : public CurrentMemberRepository {
public:
    explicit SupabaseCurrentMemberRepository(SupabaseClient& client);

    QCoro::Task<CurrentMember> getCurrentMember() override;

private:
    SupabaseClient& m_client;
};
