#pragma once

#include "production/entities/workspace.h"

#include <QCoro/QCoroTask>

// The signed-in user's display name and role. Errors pass on unchanged (no failure type).
class CurrentMemberRepository {
public:
    virtual ~CurrentMemberRepository() = default;

    virtual QCoro::Task<CurrentMember> getCurrentMember() = 0;
};
