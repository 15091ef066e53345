#include "core/utils/short_date.h"

#include <array>

QString formatShortDate(const QDate& date)
{
    static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!date.isValid()) {
        return {};
    }
    return QStringLiteral("%1 %2 %3")
        .arg(date.day())
        .arg(QLatin1String(kMonths[static_cast<std::size_t>(date.month() - 1)]))
        .arg(date.year());
}
