#pragma once

#include "production/repositories/late_fee_repository.h"

class BackendError;
class SupabaseClient;

// LateFeeRepository over the back end: the tables late_fee_rules, late_fee_charges and
// late_fee_adjustments, and the server functions waive_late_fee_charge and generate_late_fees.
class SupabaseLateFeeRepository : public LateFeeRepository {
public:
    explicit SupabaseLateFeeRepository(SupabaseClient& client);

    QCoro::Task<std::optional<LateFeeRule>> getRule(QString tenancyId) override;
    QCoro::Task<LateFeeRule> createRule(QString workspaceId, QString tenancyId, LateFeeType feeType, qint64 feeValue,
                                        int gracePeriodDays, std::optional<qint64> capMinorUnits,
                                        std::optional<QString> requestKey = std::nullopt) override;
    QCoro::Task<LateFeeRule> updateRule(QString ruleId, LateFeeType feeType, qint64 feeValue, int gracePeriodDays,
                                        std::optional<qint64> capMinorUnits) override;
    QCoro::Task<QList<LateFeeCharge>> getCharges(QString workspaceId,
                                                 std::optional<QString> tenancyId = std::nullopt) override;
    QCoro::Task<LateFeeAdjustment> waiveCharge(QString workspaceId, QString lateFeeChargeId,
                                               LateFeeAdjustmentReason reasonCode, QString reason,
                                               std::optional<QString> requestKey = std::nullopt) override;
    QCoro::Task<QList<LateFeeGenerationResult>> generateLateFees(QString workspaceId) override;

    // The sentence of a LateFeeFailure for a back-end error (rules, charges, waivers and generation).
    static QString messageFor(const BackendError& error);

private:
    SupabaseClient& m_client;
};
