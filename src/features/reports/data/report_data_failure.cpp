#include "features/reports/data/report_data_failure.h"

const ReportDataFailure& ReportDataFailure::missingRentCharge()
{
    static const ReportDataFailure failure(QStringLiteral(
        "A payment allocation references a rent charge that could not be found. Export stopped — this indicates a "
        "data integrity problem that must be investigated before reporting."));
    return failure;
}

const ReportDataFailure& ReportDataFailure::allocationsExceedPayment()
{
    static const ReportDataFailure failure(QStringLiteral(
        "A payment's allocations exceed its amount. Export stopped — this indicates a data integrity problem that "
        "must be investigated before reporting."));
    return failure;
}

const ReportDataFailure& ReportDataFailure::rowsDoNotReconcile()
{
    static const ReportDataFailure failure(
        QStringLiteral("Generated report rows do not reconcile with the source payment amount. Export stopped."));
    return failure;
}
