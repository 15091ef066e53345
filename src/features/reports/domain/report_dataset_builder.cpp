#include "features/reports/domain/report_dataset_builder.h"

ReportDataset ReportDatasetBuilder::settlementStatement(const QDateTime& generatedAt,
                                                        const QList<SettlementStatementLine>& lines,
                                                        const QDate& moveOutDate, const QString& propertyAndUnit,
                                                        const QDateTime& settledAt, const QString& tenantName)
{
    const QString subtitle = tenantName + QStringLiteral(" · ") + propertyAndUnit + QStringLiteral(" · Moved out ")
                           + shortDate(moveOutDate) + QStringLiteral(" · Settled ") + shortDate(settledAt.date());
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
