/*
 * Words a report's progress for the user, by stage, with its counts grouped by groupIndian.
 */
#include "features/reports/generation/report_export_progress.h"

#include "core/utils/currency_format.h"

namespace {

QString grouped(qsizetype count)
{
    return groupIndian(QString::number(count));
}

} // namespace

QString ReportExportProgress::text() const
{
    switch (stage) {
    case Stage::reading:
        return QStringLiteral("%1 rows read").arg(grouped(done));
    case Stage::rows:
        return QStringLiteral("%1 of %2 rows").arg(grouped(done), grouped(total));
    case Stage::pages:
        return QStringLiteral("Page %1 of %2").arg(grouped(done), grouped(total));
    }
    // Reached only by a stage value that is not one of the enumerators.
    return {};
}
