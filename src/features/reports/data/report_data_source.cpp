#include "features/reports/data/report_data_source.h"

#include "features/reports/data/bounded_concurrency.h"
#include "features/reports/data/report_data_failure.h"
#include "platform/clock/clock.h"
#include "production/repositories/late_fee_repository.h"
#include "production/repositories/other_charge_repository.h"
#include "production/repositories/payment_allocation_repository.h"
#include "production/repositories/payment_repository.h"
#include "production/repositories/property_repository.h"
#include "production/repositories/rent_charge_repository.h"
#include "production/repositories/security_deposit_repository.h"
#include "production/repositories/tenancy_repository.h"
#include "production/repositories/tenant_repository.h"
#include "production/repositories/unit_repository.h"
#include "production/repositories/utility_charge_repository.h"
#include "production/repositories/workspace_repository.h"

#include <QDateTime>

namespace {

const QString kUnknownProperty = QStringLiteral("Unknown property");
const QString kUnknownUnit = QStringLiteral("Unknown unit");
const QString kUnknownTenant = QStringLiteral("Unknown tenant");
// The rows read between two notices of how many have arrived.
constexpr qsizetype kRowsPerNotice = 1000;

template <typename Record>
QHash<QString, Record> indexById(const QList<Record>& records)
{
    QHash<QString, Record> index;
    index.reserve(records.size());
    for (const Record& record : records)
        index.insert(record.id, record);
    return index;
}

template <typename Settled>
void rethrowIfFailed(const Settled& settled)
{
    if (settled.error)
        std::rethrow_exception(settled.error);
}

} // namespace

// Properties, units and tenants by id for one report: the lookups' records first, then single-row
// reads, each id read at most once (an absent record is remembered too). What a tenancy's rows need
// is worked out once per tenancy; the rows after it find it at once, without waiting.
class ReportDataSource::NameResolver {
public:
    NameResolver(const Lookups& lookups, const Repositories& repositories)
        : m_repositories(repositories)
    {
        for (auto it = lookups.properties.cbegin(); it != lookups.properties.cend(); ++it)
            m_properties.insert(it.key(), it.value());
        for (auto it = lookups.units.cbegin(); it != lookups.units.cend(); ++it)
            m_units.insert(it.key(), it.value());
        for (auto it = lookups.tenants.cbegin(); it != lookups.tenants.cend(); ++it)
            m_tenants.insert(it.key(), it.value());
    }

    QCoro::Task<std::optional<Property>> property(QString id)
    {
        if (const auto known = m_properties.constFind(id); known != m_properties.constEnd())
            co_return *known;
        const std::optional<Property> found = co_await m_repositories.properties->getProperty(id);
        m_properties.insert(id, found);
        co_return found;
    }

    QCoro::Task<std::optional<RentalUnit>> unit(QString id)
    {
        if (const auto known = m_units.constFind(id); known != m_units.constEnd())
            co_return *known;
        const std::optional<RentalUnit> found = co_await m_repositories.units->getUnit(id);
        m_units.insert(id, found);
        co_return found;
    }

    // The tenant when it is known without a read; nullptr when it must be read.
    const std::optional<Tenant>* knownTenant(const QString& id) const
    {
        const auto known = m_tenants.constFind(id);
        return known == m_tenants.constEnd() ? nullptr : &*known;
    }

    QCoro::Task<std::optional<Tenant>> tenant(QString id)
    {
        if (const std::optional<Tenant>* known = knownTenant(id))
            co_return *known;
        const std::optional<Tenant> found = co_await m_repositories.tenants->getTenant(id);
        m_tenants.insert(id, found);
        co_return found;
    }

    // The unit, property and tenant of a tenancy; the property only when the unit was found.
    struct Parties {
        std::optional<RentalUnit> unit;
        std::optional<Property> property;
        std::optional<Tenant> tenant;

        std::optional<QString> propertyId() const
        {
            return unit ? std::optional<QString>(unit->propertyId) : std::nullopt;
        }
        QString propertyName() const { return property ? property->name : kUnknownProperty; }
        QString unitLabel() const { return unit ? unit->label : kUnknownUnit; }
        QString tenantName() const { return tenant ? tenant->fullName : kUnknownTenant; }
    };

    // The tenancy's parties when they were worked out before; nullptr otherwise. Valid until the next
    // partiesOf().
    const Parties* knownParties(const QString& tenancyId) const
    {
        const auto known = m_parties.constFind(tenancyId);
        return known == m_parties.constEnd() ? nullptr : &*known;
    }

    // Works the tenancy's parties out (reading what the lookups lack) and keeps them. Valid until the
    // next call.
    QCoro::Task<const Parties*> partiesOf(Tenancy tenancy)
    {
        if (const Parties* known = knownParties(tenancy.id))
            co_return known;
        Parties parties;
        parties.unit = co_await unit(tenancy.unitId);
        if (parties.unit)
            parties.property = co_await property(parties.unit->propertyId);
        parties.tenant = co_await tenant(tenancy.tenantId);
        co_return &*m_parties.insert(tenancy.id, std::move(parties));
    }

private:
    const Repositories& m_repositories;
    QHash<QString, std::optional<Property>> m_properties;
    QHash<QString, std::optional<RentalUnit>> m_units;
    QHash<QString, std::optional<Tenant>> m_tenants;
    QHash<QString, Parties> m_parties;
};

ReportDataSource::ReportDataSource(Repositories repositories)
    : m_repositories(std::move(repositories))
{
}

void ReportDataSource::setRowsRead(RowsRead rowsRead)
{
    m_readRows.told = std::move(rowsRead);
}

RowsRead ReportDataSource::ReadRows::forNextList()
{
    if (!told)
        return {};
    m_before = m_rows;
    return [this](qsizetype rowsOfList) { count(rowsOfList); };
}

void ReportDataSource::ReadRows::count(qsizetype rowsOfList)
{
    m_rows = m_before + rowsOfList;
    // The rows come an answer of the back end at a time: telling each one would only redraw the same.
    if (m_rows < m_toldAt || m_rows - m_toldAt >= kRowsPerNotice) {
        m_toldAt = m_rows;
        told(m_rows);
    }
}

bool ReportDataSource::matches(const ReportFilter& filter, const std::optional<QString>& propertyId,
                               const std::optional<QString>& unitId, const std::optional<QString>& tenantId,
                               const std::optional<QDate>& date)
{
    if (filter.propertyId && propertyId != filter.propertyId)
        return false;
    if (filter.unitId && unitId != filter.unitId)
        return false;
    if (filter.tenantId && tenantId != filter.tenantId)
        return false;
    return !date || filter.matchesDate(*date);
}

QCoro::Task<QString> ReportDataSource::workspaceId()
{
    const Workspace workspace = co_await m_repositories.workspaces->getCurrentWorkspace();
    co_return workspace.id;
}

QCoro::Task<ReportDataSource::Lookups> ReportDataSource::loadLookups(QString workspaceId)
{
    using bounded_concurrency_detail::settle;
    // All four run at once; each is waited for before any failure is passed on.
    auto properties = settle(m_repositories.properties->getProperties(workspaceId));
    auto units = settle(m_repositories.units->getUnits(workspaceId));
    auto tenants = settle(m_repositories.tenants->getTenants(workspaceId));
    auto tenancies = settle(m_repositories.tenancies->getTenancies(workspaceId));
    const auto propertyList = co_await std::move(properties);
    const auto unitList = co_await std::move(units);
    const auto tenantList = co_await std::move(tenants);
    const auto tenancyList = co_await std::move(tenancies);
    rethrowIfFailed(propertyList);
    rethrowIfFailed(unitList);
    rethrowIfFailed(tenantList);
    rethrowIfFailed(tenancyList);
    Lookups lookups;
    lookups.properties = indexById(*propertyList.value);
    lookups.unitList = *unitList.value;
    lookups.units = indexById(lookups.unitList);
    lookups.tenants = indexById(*tenantList.value);
    lookups.tenancies = *tenancyList.value;
    co_return lookups;
}

QCoro::Task<QList<PropertyReportRow>> ReportDataSource::properties(ReportFilter filter)
{
    const QString workspace = co_await workspaceId();
    const QList<Property> properties = co_await m_repositories.properties->getProperties(workspace);
    QList<PropertyReportRow> rows;
    for (const Property& property : properties) {
        if (!matches(filter, property.id))
            continue;
        rows.append({property.name, property.type, property.location, property.totalUnits, property.occupiedUnits,
                     property.vacantUnits, property.monthlyRent * 100});
    }
    co_return rows;
}

QCoro::Task<QList<UnitReportRow>> ReportDataSource::units(ReportFilter filter)
{
    const QString workspace = co_await workspaceId();
    const QList<RentalUnit> units = co_await m_repositories.units->getUnits(workspace);
    QList<UnitReportRow> rows;
    for (const RentalUnit& unit : units) {
        if (!matches(filter, unit.propertyId, unit.id))
            continue;
        rows.append({unit.propertyName, unit.label, unit.propertyType, unit.monthlyRent * 100,
                     unit.occupancy == UnitOccupancyStatus::occupied, unit.tenantFullName});
    }
    co_return rows;
}

QCoro::Task<QList<TenantReportRow>> ReportDataSource::tenants(ReportFilter filter)
{
    const QString workspace = co_await workspaceId();
    const QList<Tenant> tenants = co_await m_repositories.tenants->getTenants(workspace);
    QList<TenantReportRow> rows;
    for (const Tenant& tenant : tenants) {
        if (!matches(filter, tenant.propertyId, tenant.unitId))
            continue;
        const std::optional<qint64> agreedRent =
            tenant.agreedRent ? std::optional<qint64>(*tenant.agreedRent * 100) : std::nullopt;
        rows.append({tenant.fullName, tenant.phone, tenant.propertyName, tenant.unitLabel, agreedRent});
    }
    co_return rows;
}

QCoro::Task<QList<TenancyReportRow>> ReportDataSource::tenancies(ReportFilter filter)
{
    const QString workspace = co_await workspaceId();
    const Lookups lookups = co_await loadLookups(workspace);
    NameResolver names(lookups, m_repositories);
    QList<TenancyReportRow> rows;
    for (const Tenancy& tenancy : lookups.tenancies) {
        const NameResolver::Parties& parties = *co_await names.partiesOf(tenancy);
        if (!matches(filter, parties.propertyId(), tenancy.unitId, tenancy.tenantId, tenancy.startDate))
            continue;
        rows.append({parties.propertyName(), parties.unitLabel(), parties.tenantName(), tenancy.startDate,
                     tenancy.endDate, tenancy.agreedRentMinorUnits, tenancy.state});
    }
    co_return rows;
}

QCoro::Task<QList<RentChargeReportRow>> ReportDataSource::rentCharges(ReportFilter filter)
{
    const QString workspace = co_await workspaceId();
    const Lookups lookups = co_await loadLookups(workspace);
    const QHash<QString, Tenancy> tenancies = indexById(lookups.tenancies);
    const QList<RentCharge> charges =
        co_await m_repositories.rentCharges->getRentCharges(workspace, std::nullopt, m_readRows.forNextList());
    const QDateTime now = Clock::now();
    NameResolver names(lookups, m_repositories);
    const NameResolver::Parties nobody;
    QList<RentChargeReportRow> rows;
    rows.reserve(charges.size());
    for (const RentCharge& charge : charges) {
        const auto tenancy = tenancies.constFind(charge.tenancyId);
        const NameResolver::Parties* parties = &nobody;
        std::optional<QString> unitId;
        std::optional<QString> tenantId;
        if (tenancy != tenancies.constEnd()) {
            parties = names.knownParties(tenancy->id);
            if (!parties)
                parties = co_await names.partiesOf(*tenancy);
            unitId = tenancy->unitId;
            tenantId = tenancy->tenantId;
        }
        if (!matches(filter, parties->propertyId(), unitId, tenantId, charge.dueDate))
            continue;
        rows.append({parties->propertyName(), parties->unitLabel(), parties->tenantName(), charge.dueDate,
                     charge.amountMinorUnits, charge.status, charge.effectiveStatusAt(now)});
    }
    co_return rows;
}

QCoro::Task<QList<PaymentAllocationReportRow>> ReportDataSource::payments(ReportFilter filter)
{
    const QString workspace = co_await workspaceId();
    const Lookups lookups = co_await loadLookups(workspace);
    const QHash<QString, Tenancy> tenancies = indexById(lookups.tenancies);
    const QList<Payment> payments =
        co_await m_repositories.payments->getPayments(workspace, std::nullopt, m_readRows.forNextList());
    const QList<RentCharge> charges =
        co_await m_repositories.rentCharges->getRentCharges(workspace, std::nullopt, m_readRows.forNextList());
    const QHash<QString, RentCharge> chargesById = indexById(charges);

    // Each payment's own allocations, to whatever kind of charge, grouped by payment in read order.
    QStringList paymentIds;
    paymentIds.reserve(payments.size());
    for (const Payment& payment : payments)
        paymentIds.append(payment.id);
    const QList<PaymentAllocation> allocations = co_await m_repositories.allocations->getAllocationsForPayments(
        workspace, std::move(paymentIds), m_readRows.forNextList());
    QHash<QString, QList<PaymentAllocation>> allocationsByPayment;
    bool paidOtherKinds = false;
    for (const PaymentAllocation& allocation : allocations) {
        allocationsByPayment[allocation.paymentId].append(allocation);
        paidOtherKinds = paidOtherKinds || !allocation.rentChargeId;
    }
    QHash<QString, QDate> ledgerDates;
    if (paidOtherKinds)
        ledgerDates = co_await ledgerChargeDates(workspace);

    NameResolver names(lookups, m_repositories);
    QList<PaymentAllocationReportRow> rows;
    for (const Payment& payment : payments) {
        struct FilteredRow {
            PaymentAllocationReportRow row;
            std::optional<QString> propertyId;
            std::optional<QString> unitId;
            std::optional<QString> tenantId;
        };
        QList<FilteredRow> paymentRows;
        qint64 allocated = 0;
        for (const PaymentAllocation& allocation : allocationsByPayment.value(payment.id)) {
            // Rent names its charge's tenancy; the other kinds of charge belong to the payment's tenancy.
            QString tenancyId = payment.tenancyId;
            std::optional<QDate> chargeDate;
            if (allocation.rentChargeId) {
                const auto charge = chargesById.constFind(*allocation.rentChargeId);
                if (charge == chargesById.constEnd())
                    throw ReportDataFailure::missingRentCharge();
                tenancyId = charge->tenancyId;
                chargeDate = charge->dueDate;
            } else if (allocation.chargeId) {
                if (const auto date = ledgerDates.constFind(*allocation.chargeId); date != ledgerDates.constEnd())
                    chargeDate = *date;
            }
            FilteredRow entry{{payment.id, payment.paidAt, payment.method, payment.referenceNote, false,
                               allocation.amountMinorUnits, std::nullopt, std::nullopt, std::nullopt, chargeDate},
                              std::nullopt,
                              std::nullopt,
                              std::nullopt};
            const auto tenancy = tenancies.constFind(tenancyId);
            if (tenancy != tenancies.constEnd()) {
                const NameResolver::Parties* parties = names.knownParties(tenancy->id);
                if (!parties)
                    parties = co_await names.partiesOf(*tenancy);
                entry.row.propertyName = parties->property ? std::optional(parties->property->name) : std::nullopt;
                entry.row.unitLabel = parties->unit ? std::optional(parties->unit->label) : std::nullopt;
                entry.row.tenantName = parties->tenant ? std::optional(parties->tenant->fullName) : std::nullopt;
                entry.propertyId = parties->propertyId();
                entry.unitId = tenancy->unitId;
                entry.tenantId = tenancy->tenantId;
            }
            allocated += allocation.amountMinorUnits;
            paymentRows.append(std::move(entry));
        }
        if (payment.amountMinorUnits < allocated)
            throw ReportDataFailure::allocationsExceedPayment();
        if (payment.amountMinorUnits > allocated) {
            paymentRows.append(
                {{payment.id, payment.paidAt, payment.method, payment.referenceNote, true,
                  payment.amountMinorUnits - allocated, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                 std::nullopt,
                 std::nullopt,
                 std::nullopt});
        }
        qint64 total = 0;
        for (const FilteredRow& entry : paymentRows)
            total += entry.row.amountMinorUnits;
        if (total != payment.amountMinorUnits)
            throw ReportDataFailure::rowsDoNotReconcile();
        for (FilteredRow& entry : paymentRows) {
            if (matches(filter, entry.propertyId, entry.unitId, entry.tenantId, payment.paidAt.date()))
                rows.append(std::move(entry.row));
        }
    }
    co_return rows;
}

QCoro::Task<QHash<QString, QDate>> ReportDataSource::ledgerChargeDates(QString workspaceId)
{
    QHash<QString, QDate> dates;
    const QList<UtilityCharge> bills = co_await m_repositories.utilityCharges->getCharges(workspaceId, std::nullopt);
    for (const UtilityCharge& bill : bills) {
        if (bill.chargeId)
            dates.insert(*bill.chargeId, bill.periodEnd);
    }
    const QList<LateFeeCharge> fees = co_await m_repositories.lateFees->getCharges(workspaceId);
    for (const LateFeeCharge& fee : fees)
        dates.insert(fee.chargeId, fee.createdAt.date());
    const QList<OtherCharge> others = co_await m_repositories.otherCharges->getCharges(workspaceId);
    for (const OtherCharge& charge : others)
        dates.insert(charge.chargeId, charge.chargeDate);
    co_return dates;
}

QCoro::Task<QList<UtilityChargeReportRow>> ReportDataSource::electricity(ReportFilter filter)
{
    co_return co_await utilityReport(std::move(filter), UtilityType::electricity);
}

QCoro::Task<QList<UtilityChargeReportRow>> ReportDataSource::water(ReportFilter filter)
{
    co_return co_await utilityReport(std::move(filter), UtilityType::water);
}

QCoro::Task<QList<UtilityChargeReportRow>> ReportDataSource::utilityReport(ReportFilter filter, UtilityType utilityType)
{
    const QString workspace = co_await workspaceId();
    const Lookups lookups = co_await loadLookups(workspace);
    const QHash<QString, Tenancy> tenancies = indexById(lookups.tenancies);
    // Every bill of the type on record, of archived units too, in one list read; grouped by unit in
    // the order read.
    const QList<UtilityCharge> bills =
        co_await m_repositories.utilityCharges->getCharges(workspace, std::nullopt, utilityType);
    QHash<QString, QList<const UtilityCharge*>> billsOfUnit;
    QList<QString> unitsBilled;
    for (const UtilityCharge& bill : bills) {
        QList<const UtilityCharge*>& ofUnit = billsOfUnit[bill.unitId];
        if (ofUnit.isEmpty())
            unitsBilled.append(bill.unitId);
        ofUnit.append(&bill);
    }

    // The listed units in the lookups' order, then the units the lists leave out (archived ones),
    // read on their own, in the order of their first bill.
    QList<RentalUnit> units;
    for (const RentalUnit& unit : lookups.unitList) {
        if (billsOfUnit.contains(unit.id) && matches(filter, unit.propertyId, unit.id))
            units.append(unit);
    }
    NameResolver names(lookups, m_repositories);
    for (const QString& unitId : std::as_const(unitsBilled)) {
        if (lookups.units.contains(unitId))
            continue;
        // Named as a tenancy's parties are: its property only when the unit was found.
        const std::optional<RentalUnit> found = co_await names.unit(unitId);
        RentalUnit unit;
        unit.id = unitId;
        unit.label = found ? found->label : kUnknownUnit;
        std::optional<Property> property;
        if (found) {
            unit.propertyId = found->propertyId;
            property = co_await names.property(found->propertyId);
        }
        unit.propertyName = property ? property->name : kUnknownProperty;
        const std::optional<QString> propertyId = found ? std::optional<QString>(found->propertyId) : std::nullopt;
        if (matches(filter, propertyId, unitId))
            units.append(std::move(unit));
    }

    QList<UtilityChargeReportRow> rows;
    for (const RentalUnit& unit : std::as_const(units)) {
        for (const UtilityCharge* bill : billsOfUnit.value(unit.id)) {
            if (!filter.matchesDate(bill->periodStart))
                continue;
            std::optional<QString> tenantName;
            if (bill->tenancyId) {
                if (const auto tenancy = tenancies.constFind(*bill->tenancyId); tenancy != tenancies.constEnd()) {
                    std::optional<Tenant> tenant;
                    if (const std::optional<Tenant>* known = names.knownTenant(tenancy->tenantId))
                        tenant = *known;
                    else
                        tenant = co_await names.tenant(tenancy->tenantId);
                    tenantName = tenant ? std::optional(tenant->fullName) : std::nullopt;
                }
            }
            rows.append({unit.propertyName, unit.label, tenantName, bill->periodStart, bill->periodEnd,
                         bill->billingMode, bill->previousReadingMilliUnits, bill->currentReadingMilliUnits,
                         bill->rateMinorUnits, bill->fixedChargeMinorUnits, bill->totalAmountMinorUnits});
        }
    }
    co_return rows;
}

QCoro::Task<QList<SecurityDepositReportRow>> ReportDataSource::securityDeposits(ReportFilter filter)
{
    const QString workspace = co_await workspaceId();
    const Lookups lookups = co_await loadLookups(workspace);
    NameResolver names(lookups, m_repositories);
    QList<Tenancy> kept;
    for (const Tenancy& tenancy : lookups.tenancies) {
        const std::optional<RentalUnit> unit = co_await names.unit(tenancy.unitId);
        const std::optional<QString> propertyId = unit ? std::optional(unit->propertyId) : std::nullopt;
        if (matches(filter, propertyId, tenancy.unitId, tenancy.tenantId))
            kept.append(tenancy);
    }
    SecurityDepositRepository* repository = m_repositories.securityDeposits.get();
    auto readDeposit = [repository, workspace](const Tenancy& tenancy) {
        return repository->getDeposit(workspace, tenancy.id);
    };
    const QList<std::optional<SecurityDeposit>> found = co_await mapBounded(kept, std::move(readDeposit));
    QList<Tenancy> withDeposit;
    QList<SecurityDeposit> deposits;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (found[i]) {
            withDeposit.append(kept[i]);
            deposits.append(*found[i]);
        }
    }
    auto readTransactions = [repository](const SecurityDeposit& deposit) {
        return repository->getTransactions(deposit.id);
    };
    const QList<QList<SecurityDepositTransaction>> transactions =
        co_await mapBounded(deposits, std::move(readTransactions));
    QList<SecurityDepositReportRow> rows;
    for (qsizetype i = 0; i < withDeposit.size(); ++i) {
        const NameResolver::Parties& parties = *co_await names.partiesOf(withDeposit[i]);
        const SecurityDeposit& deposit = deposits[i];
        SecurityDepositReportRow base{parties.propertyName(), parties.unitLabel(),
                                      parties.tenantName(),   deposit.agreedAmountMinorUnits,
                                      deposit.state,          false,
                                      std::nullopt,           std::nullopt,
                                      std::nullopt,           std::nullopt};
        if (transactions[i].isEmpty()) {
            rows.append(base);
            continue;
        }
        for (const SecurityDepositTransaction& transaction : transactions[i]) {
            SecurityDepositReportRow row = base;
            row.hasTransaction = true;
            row.transactionType = transaction.type;
            row.transactionAmountMinorUnits = transaction.amountMinorUnits;
            row.transactionDate = transaction.transactionDate;
            row.reason = transaction.reason;
            rows.append(row);
        }
    }
    co_return rows;
}
