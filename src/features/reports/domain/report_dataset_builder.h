#pragma once

#include "features/reports/domain/report_area.h"
#include "features/reports/domain/report_dataset.h"
#include "features/reports/domain/report_row_models.h"
#include "production/entities/settlement.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// Turns report rows into report datasets with fixed titles, columns and display labels. Every builder
// keeps the order of the rows it is given.
class ReportDatasetBuilder {
public:
    ReportDatasetBuilder() = delete;

    // Each report's dataset, titled with its area's title; `subtitle` is the filter summary.
    static ReportDataset properties(const QList<PropertyReportRow>& rows, const QString& subtitle,
                                    const QDateTime& generatedAt);
    static ReportDataset units(const QList<UnitReportRow>& rows, const QString& subtitle, const QDateTime& generatedAt);
    static ReportDataset tenants(const QList<TenantReportRow>& rows, const QString& subtitle,
                                 const QDateTime& generatedAt);
    static ReportDataset tenancies(const QList<TenancyReportRow>& rows, const QString& subtitle,
                                   const QDateTime& generatedAt);
    static ReportDataset rentCharges(const QList<RentChargeReportRow>& rows, const QString& subtitle,
                                     const QDateTime& generatedAt);
    // Leaves "Payment ID" out of the PDF.
    static ReportDataset payments(const QList<PaymentAllocationReportRow>& rows, const QString& subtitle,
                                  const QDateTime& generatedAt);
    // `area` is electricity or water.
    static ReportDataset utilityCharges(ReportArea area, const QList<UtilityChargeReportRow>& rows,
                                        const QString& subtitle, const QDateTime& generatedAt);
    static ReportDataset securityDeposits(const QList<SecurityDepositReportRow>& rows, const QString& subtitle,
                                          const QDateTime& generatedAt);

    // The final settlement statement of a move-out: one row (category, description, amount) per line.
    static ReportDataset settlementStatement(const QDateTime& generatedAt, const QList<SettlementStatementLine>& lines,
                                             const QDate& moveOutDate, const QString& propertyAndUnit,
                                             const QDateTime& settledAt, const QString& tenantName);

private:
    // dd/mm/yyyy: day and month with two digits, the year unpadded.
    static QString shortDate(const QDate& date);
};
