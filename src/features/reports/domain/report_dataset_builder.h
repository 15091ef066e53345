#pragma once

#include "features/reports/domain/report_dataset.h"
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

    // The final settlement statement of a move-out: one row (category, description, amount) per line.
    static ReportDataset settlementStatement(const QDateTime& generatedAt, const QList<SettlementStatementLine>& lines,
                                             const QDate& moveOutDate, const QString& propertyAndUnit,
                                             const QDateTime& settledAt, const QString& tenantName);

private:
    // dd/mm/yyyy: day and month with two digits, the year unpadded.
    static QString shortDate(const QDate& date);
};
