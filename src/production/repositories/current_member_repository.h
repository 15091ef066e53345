#pragma once

#include "production/entities/workspace.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The signed-in user's display name and role. Errors pass on unchanged (no failure type).
class CurrentMemberRepository {
public:
    virtual ~CurrentMemberRepository() = default;

    virtual QCoro::Task<CurrentMember> getCurrentMember() = 0;

    // The name shown without a usable profile name: the text before the first at sign of the
    // address; the whole address when it has no at sign or begins with one; "Signed in" without one.
    static QString fallbackDisplayName(const std::optional<QString>& email);
};
