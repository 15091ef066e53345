#include "features/reports/generation/report_export_progress.h"

#include <QLocale>

QString ReportExportProgress::text() const
{
    const QLocale grouped(QLocale::English, QLocale::UnitedStates);
    switch (stage) {
    case Stage::rows:
        return QStringLiteral("%1 of %2 rows").arg(grouped.toString(qlonglong(done)), grouped.toString(qlonglong(total)));
    case Stage::pages:
        return QStringLiteral("Page %1 of %2").arg(grouped.toString(qlonglong(done)), grouped.toString(qlonglong(total)));
    }
    return {};
}
