#include "features/reports/domain/report_dataset_builder.h"

#include "core/models/payment_method_label.h"
#include "production/entities/security_deposit.h"

namespace {

QString propertyTypeLabel(PropertyType type)
{
    return type == PropertyType::commercial ? QStringLiteral("Commercial") : QStringLiteral("Residential");
}

QString tenancyStateLabel(TenancyState state)
{
    switch (state) {
    case TenancyState::upcoming:
        return QStringLiteral("Upcoming");
    case TenancyState::active:
        return QStringLiteral("Active");
    case TenancyState::ended:
        return QStringLiteral("Ended");
    }
    return {};
}

QString rentChargeStatusLabel(RentChargeStatus status)
{
    switch (status) {
    case RentChargeStatus::pending:
        return QStringLiteral("Pending");
    case RentChargeStatus::partial:
        return QStringLiteral("Partial");
    case RentChargeStatus::paid:
        return QStringLiteral("Paid");
    case RentChargeStatus::overdue:
        return QStringLiteral("Overdue");
    }
    return {};
}

// A reading in thousandths of a unit as a decimal number of units; empty when not recorded.
ReportCell readingCell(const std::optional<qint64>& milliUnits)
{
    return milliUnits ? ReportCell(double(*milliUnits) / 1000.0) : ReportCell();
}

QStringList headers(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names)
        list.append(QString::fromUtf8(name));
    return list;
}

} // namespace

ReportDataset ReportDatasetBuilder::properties(const QList<PropertyReportRow>& rows, const QString& subtitle,
                                               const QDateTime& generatedAt)
{
    QList<ReportRow> cells;
    cells.reserve(rows.size());
    for (const PropertyReportRow& row : rows)
        cells.append({row.propertyName, propertyTypeLabel(row.type), row.location, qint64(row.totalUnits),
                      qint64(row.occupiedUnits), qint64(row.vacantUnits), MoneyCell{row.expectedRentMinorUnits}});
    return ReportDataset(
        reportAreaTitle(ReportArea::properties), generatedAt, subtitle,
        headers({"Property", "Type", "Location", "Total Units", "Occupied", "Vacant", "Expected Rent"}),
        std::move(cells));
}

ReportDataset ReportDatasetBuilder::units(const QList<UnitReportRow>& rows, const QString& subtitle,
                                          const QDateTime& generatedAt)
{
    QList<ReportRow> cells;
    cells.reserve(rows.size());
    for (const UnitReportRow& row : rows)
        cells.append(
            {row.propertyName, row.unitLabel, propertyTypeLabel(row.propertyType), MoneyCell{row.monthlyRentMinorUnits},
             row.occupied ? QStringLiteral("Occupied") : QStringLiteral("Vacant"), optionalCell(row.tenantFullName)});
    return ReportDataset(reportAreaTitle(ReportArea::units), generatedAt, subtitle,
                         headers({"Property", "Unit", "Type", "Monthly Rent", "Occupancy", "Tenant"}),
                         std::move(cells));
}

ReportDataset ReportDatasetBuilder::tenants(const QList<TenantReportRow>& rows, const QString& subtitle,
                                            const QDateTime& generatedAt)
{
    QList<ReportRow> cells;
    cells.reserve(rows.size());
    for (const TenantReportRow& row : rows)
        cells.append({row.fullName, optionalCell(row.phone), optionalCell(row.currentPropertyName),
                      optionalCell(row.currentUnitLabel), optionalMoneyCell(row.currentAgreedRentMinorUnits)});
    return ReportDataset(reportAreaTitle(ReportArea::tenants), generatedAt, subtitle,
                         headers({"Tenant", "Phone", "Current Property", "Current Unit", "Current Agreed Rent"}),
                         std::move(cells));
}

ReportDataset ReportDatasetBuilder::tenancies(const QList<TenancyReportRow>& rows, const QString& subtitle,
                                              const QDateTime& generatedAt)
{
    QList<ReportRow> cells;
    cells.reserve(rows.size());
    for (const TenancyReportRow& row : rows)
        cells.append({row.propertyName, row.unitLabel, row.tenantName, row.startDate, optionalCell(row.endDate),
                      MoneyCell{row.agreedRentMinorUnits}, tenancyStateLabel(row.state)});
    return ReportDataset(reportAreaTitle(ReportArea::tenancies), generatedAt, subtitle,
                         headers({"Property", "Unit", "Tenant", "Start Date", "End Date", "Agreed Rent", "State"}),
                         std::move(cells));
}

ReportDataset ReportDatasetBuilder::rentCharges(const QList<RentChargeReportRow>& rows, const QString& subtitle,
                                                const QDateTime& generatedAt)
{
    QList<ReportRow> cells;
    cells.reserve(rows.size());
    for (const RentChargeReportRow& row : rows)
        cells.append({row.propertyName, row.unitLabel, row.tenantName, row.dueDate, MoneyCell{row.amountMinorUnits},
                      rentChargeStatusLabel(row.storedStatus), rentChargeStatusLabel(row.currentStatus)});
    return ReportDataset(
        reportAreaTitle(ReportArea::rentCharges), generatedAt, subtitle,
        headers({"Property", "Unit", "Tenant", "Due Date", "Amount", "Status (as stored)", "Status (current)"}),
        std::move(cells));
}

ReportDataset ReportDatasetBuilder::payments(const QList<PaymentAllocationReportRow>& rows, const QString& subtitle,
                                             const QDateTime& generatedAt)
{
    QList<ReportRow> cells;
    cells.reserve(rows.size());
    for (const PaymentAllocationReportRow& row : rows)
        cells.append({row.paymentId, row.paidAt.date(), paymentMethodLabel(row.method), optionalCell(row.referenceNote),
                      row.unallocated ? QStringLiteral("UNALLOCATED") : QStringLiteral("ALLOCATED"),
                      optionalCell(row.propertyName), optionalCell(row.unitLabel), optionalCell(row.tenantName),
                      optionalCell(row.chargeDueDate), MoneyCell{row.amountMinorUnits}});
    return ReportDataset(reportAreaTitle(ReportArea::paymentsAndAllocations), generatedAt, subtitle,
                         headers({"Payment ID", "Paid Date", "Method", "Reference/Note", "Allocation Type", "Property",
                                  "Unit", "Tenant", "Charge Due Date", "Amount"}),
                         std::move(cells), {QStringLiteral("Payment ID")});
}

ReportDataset ReportDatasetBuilder::utilityCharges(ReportArea area, const QList<UtilityChargeReportRow>& rows,
                                                   const QString& subtitle, const QDateTime& generatedAt)
{
    QList<ReportRow> cells;
    cells.reserve(rows.size());
    for (const UtilityChargeReportRow& row : rows) {
        const std::optional<qint64> rateOrFixed = row.rateMinorUnits ? row.rateMinorUnits : row.fixedChargeMinorUnits;
        cells.append(
            {row.propertyName, row.unitLabel, optionalCell(row.tenantName), row.periodStart, row.periodEnd,
             row.billingMode == UtilityBillingMode::metered ? QStringLiteral("Metered") : QStringLiteral("Fixed"),
             readingCell(row.previousReadingMilliUnits), readingCell(row.currentReadingMilliUnits),
             optionalMoneyCell(rateOrFixed), MoneyCell{row.totalAmountMinorUnits}});
    }
    return ReportDataset(reportAreaTitle(area == ReportArea::water ? ReportArea::water : ReportArea::electricity),
                         generatedAt, subtitle,
                         headers({"Property", "Unit", "Tenant", "Period Start", "Period End", "Billing Mode",
                                  "Previous Reading", "Current Reading", "Rate / Fixed Charge", "Total Amount"}),
                         std::move(cells));
}

ReportDataset ReportDatasetBuilder::securityDeposits(const QList<SecurityDepositReportRow>& rows,
                                                     const QString& subtitle, const QDateTime& generatedAt)
{
    QList<ReportRow> cells;
    cells.reserve(rows.size());
    for (const SecurityDepositReportRow& row : rows) {
        const ReportCell type = row.hasTransaction && row.transactionType
                                    ? ReportCell(securityDepositTransactionLabel(*row.transactionType))
                                    : ReportCell(QStringLiteral("No transactions yet"));
        cells.append({row.propertyName, row.unitLabel, row.tenantName, MoneyCell{row.agreedAmountMinorUnits},
                      row.state == SecurityDepositState::settled ? QStringLiteral("Settled") : QStringLiteral("Active"),
                      type, optionalMoneyCell(row.transactionAmountMinorUnits), optionalCell(row.transactionDate),
                      optionalCell(row.reason)});
    }
    return ReportDataset(reportAreaTitle(ReportArea::securityDeposits), generatedAt, subtitle,
                         headers({"Property", "Unit", "Tenant", "Agreed Amount", "Deposit State", "Transaction Type",
                                  "Transaction Amount", "Transaction Date", "Reason"}),
                         std::move(cells));
}

ReportDataset ReportDatasetBuilder::settlementStatement(const QDateTime& generatedAt,
                                                        const QList<SettlementStatementLine>& lines,
                                                        const QDate& moveOutDate, const QString& propertyAndUnit,
                                                        const QDateTime& settledAt, const QString& tenantName)
{
    const QString subtitle = tenantName + QStringLiteral(" · ") + propertyAndUnit + QStringLiteral(" · Moved out ") +
                             shortDate(moveOutDate) + QStringLiteral(" · Settled ") + shortDate(settledAt.date());
    QList<ReportRow> rows;
    rows.reserve(lines.size());
    for (const SettlementStatementLine& line : lines)
        rows.append({line.category, line.description, MoneyCell{line.amountMinorUnits}});
    return ReportDataset(QStringLiteral("Final Settlement Statement"), generatedAt, subtitle,
                         {QStringLiteral("Category"), QStringLiteral("Description"), QStringLiteral("Amount")},
                         std::move(rows));
}

QString ReportDatasetBuilder::shortDate(const QDate& date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}
