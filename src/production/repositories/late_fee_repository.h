#pragma once

#include "production/entities/enumerations.h"
#include "production/entities/generation_results.h"
#include "production/entities/late_fee.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <optional>

// Late-fee rules, the late fees charged and their waivers. Failures are LateFeeFailure.
class LateFeeRepository {
public:
    virtual ~LateFeeRepository() = default;

    // The tenancy's rule, if it has one.
    virtual QCoro::Task<std::optional<LateFeeRule>> getRule(QString tenancyId) = 0;
    // A `requestKey` (production/repositories/request_key.h) becomes the new rule's id (and the
    // waiver's): a try whose key is stored already answers with what was stored.
    virtual QCoro::Task<LateFeeRule> createRule(QString workspaceId, QString tenancyId, LateFeeType feeType,
                                                qint64 feeValue, int gracePeriodDays,
                                                std::optional<qint64> capMinorUnits,
                                                std::optional<QString> requestKey = std::nullopt) = 0;
    // Replaces the rule's terms; no cap clears the cap.
    virtual QCoro::Task<LateFeeRule> updateRule(QString ruleId, LateFeeType feeType, qint64 feeValue,
                                                int gracePeriodDays, std::optional<qint64> capMinorUnits) = 0;
    // The workspace's late fees (or one tenancy's), newest first, each marked when it was adjusted.
    virtual QCoro::Task<QList<LateFeeCharge>> getCharges(QString workspaceId,
                                                         std::optional<QString> tenancyId = std::nullopt) = 0;
    virtual QCoro::Task<LateFeeAdjustment> waiveCharge(QString workspaceId, QString lateFeeChargeId,
                                                       LateFeeAdjustmentReason reasonCode, QString reason,
                                                       std::optional<QString> requestKey = std::nullopt) = 0;
    // Books the late fees that have fallen due; one result per tenancy with a rule.
    virtual QCoro::Task<QList<LateFeeGenerationResult>> generateLateFees(QString workspaceId) = 0;
};
