#pragma once

#include "features/reports/domain/report_filter.h"
#include "features/reports/domain/report_row_models.h"
#include "production/entities/property.h"
#include "production/entities/rental_unit.h"
#include "production/entities/tenancy.h"
#include "production/entities/tenant.h"
#include "production/repositories/rows_read.h"

#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class WorkspaceRepository;
class PropertyRepository;
class UnitRepository;
class TenantRepository;
class TenancyRepository;
class RentChargeRepository;
class LateFeeRepository;
class OtherChargeRepository;
class PaymentRepository;
class PaymentAllocationRepository;
class UtilityChargeRepository;
class SecurityDepositRepository;

// Reads what one report needs from the repositories and returns its rows, already filtered. Names of
// properties, units and tenants come from the workspace's lists, with single-row reads for records the
// lists leave out (archived ones). Nothing is cached between calls. Every method reads the current
// workspace first; any failure ends the report (no partial rows). The payments report lists every
// allocation of each payment, to whatever kind of charge, and stops with a ReportDataFailure when the
// stored payments and allocations do not add up.
class ReportDataSource {
public:
    struct Repositories {
        std::shared_ptr<WorkspaceRepository> workspaces;
        std::shared_ptr<PropertyRepository> properties;
        std::shared_ptr<UnitRepository> units;
        std::shared_ptr<TenantRepository> tenants;
        std::shared_ptr<TenancyRepository> tenancies;
        std::shared_ptr<RentChargeRepository> rentCharges;
        std::shared_ptr<PaymentRepository> payments;
        std::shared_ptr<PaymentAllocationRepository> allocations;
        std::shared_ptr<UtilityChargeRepository> utilityCharges;
        std::shared_ptr<SecurityDepositRepository> securityDeposits;
        // The payments report reads the dates of late fees and other charges that payments paid.
        std::shared_ptr<LateFeeRepository> lateFees;
        std::shared_ptr<OtherChargeRepository> otherCharges;
    };

    explicit ReportDataSource(Repositories repositories);

    // Told, while a report's long lists (rent charges, payments and their allocations) are read, how
    // many of their rows have arrived so far, all of them together; every thousand rows or so.
    void setRowsRead(RowsRead rowsRead);

    QCoro::Task<QList<PropertyReportRow>> properties(ReportFilter filter);
    QCoro::Task<QList<UnitReportRow>> units(ReportFilter filter);
    QCoro::Task<QList<TenantReportRow>> tenants(ReportFilter filter);
    QCoro::Task<QList<TenancyReportRow>> tenancies(ReportFilter filter);
    QCoro::Task<QList<RentChargeReportRow>> rentCharges(ReportFilter filter);
    QCoro::Task<QList<PaymentAllocationReportRow>> payments(ReportFilter filter);
    QCoro::Task<QList<UtilityChargeReportRow>> electricity(ReportFilter filter);
    QCoro::Task<QList<UtilityChargeReportRow>> water(ReportFilter filter);
    QCoro::Task<QList<SecurityDepositReportRow>> securityDeposits(ReportFilter filter);

private:
    struct Lookups {
        QHash<QString, Property> properties;
        QList<RentalUnit> unitList;
        QHash<QString, RentalUnit> units;
        QHash<QString, Tenant> tenants;
        QList<Tenancy> tenancies;
    };
    class NameResolver;

    // The rows read of the report's long lists so far, across one list after another.
    class ReadRows {
    public:
        RowsRead told;
        // What the next list's read reports into.
        RowsRead forNextList();

    private:
        void count(qsizetype rowsOfList);

        qsizetype m_before = 0; // of the lists read before
        qsizetype m_rows = 0;
        qsizetype m_toldAt = 0;
    };

    QCoro::Task<QString> workspaceId();
    QCoro::Task<Lookups> loadLookups(QString workspaceId);
    QCoro::Task<QList<UtilityChargeReportRow>> utilityReport(ReportFilter filter, UtilityType utilityType);
    // The own date of every utility bill, late fee and other charge of the workspace, by its ledger
    // charge id: a bill's period end, a late fee's day of creation, an other charge's date.
    QCoro::Task<QHash<QString, QDate>> ledgerChargeDates(QString workspaceId);

    // The one row test of every report: each id filter that is set must equal the row's id (a row
    // without that id fails it), and a row's date must lie in the filter's range.
    static bool matches(const ReportFilter& filter, const std::optional<QString>& propertyId,
                        const std::optional<QString>& unitId = std::nullopt,
                        const std::optional<QString>& tenantId = std::nullopt,
                        const std::optional<QDate>& date = std::nullopt);

    Repositories m_repositories;
    ReadRows m_readRows;
};
