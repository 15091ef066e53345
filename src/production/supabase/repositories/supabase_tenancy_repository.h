#pragma once

#include "production/repositories/tenancy_repository.h"

class BackendError;
class SupabaseClient;

// TenancyRepository over the table `tenancies`; every request selects all columns. Calendar dates
// travel as YYYY-MM-DD.
class SupabaseTenancyRepository : public TenancyRepository {
public:
    explicit SupabaseTenancyRepository(SupabaseClient& client);

    QCoro::Task<QList<Tenancy>> getTenancies(QString workspaceId,
                                             std::optional<QString> unitId = std::nullopt) override;
    QCoro::Task<std::optional<Tenancy>> getTenancy(QString tenancyId) override;
    QCoro::Task<Tenancy> startTenancy(QString unitId, QString tenantId, QDate startDate, qint64 agreedRentMinorUnits,
                                      std::optional<int> dueDay, QString workspaceId,
                                      std::optional<QString> requestKey = std::nullopt) override;
    QCoro::Task<Tenancy> endTenancy(QDate endDate, QString tenancyId) override;
    QCoro::Task<MoneyToSettle> getMoneyToSettle(QString workspaceId, QString tenancyId, QDate endDate) override;
    QCoro::Task<Tenancy> setPlannedMoveOutDate(std::optional<QDate> date, QString tenancyId) override;

    // The sentence for an error answer of the back end, reads included: a duplicate key is a second
    // active tenancy of the unit; a failed check is the due-day range when the message names its
    // constraint, an amount beyond the bound when it names one, else the end date before the start;
    // a tenancy that is no longer active has ended; an end date after today, or a tenancy with money
    // only its settlement books, is refused.
    static QString messageFor(const BackendError& error);

    static constexpr const char* kActiveTenancyExistsMessage = "This unit already has an active tenancy.";
    static constexpr const char* kDueDayMessage = "Rent due day must be between 1 and 31.";
    static constexpr const char* kEndBeforeStartMessage = "End date cannot be before the start date.";
    static constexpr const char* kAlreadyEndedMessage = "This tenancy has already ended.";
    static constexpr const char* kEndAfterTodayMessage = "End date cannot be after today.";
    // A tenancy whose deposit, unallocated payments or rent paid ahead only its settlement books.
    static constexpr const char* kMoneyToSettleMessage =
        "This tenancy holds money to settle — end it with its move-out settlement.";
    static constexpr const char* kFallbackMessage = "Something went wrong saving this tenancy. Please try again.";
    static constexpr const char* kKeyUsedMessage =
        "This tenancy was already started with other details. Close the dialog and check the unit.";

private:
    SupabaseClient& m_client;
};
