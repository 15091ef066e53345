#include "features/reports/export/filename_sanitizer.h"

#include <QStringList>

namespace {

constexpr qsizetype kMaxLength = 200;

bool isForbidden(QChar c)
{
    return c.unicode() < 0x20 || QStringView(u"<>:\"/\\|?*").contains(c);
}

bool isReservedDeviceName(const QString& name)
{
    static const QStringList reserved = [] {
        QStringList names{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"), QStringLiteral("NUL")};
        for (int i = 1; i <= 9; ++i) {
            names << QStringLiteral("COM%1").arg(i) << QStringLiteral("LPT%1").arg(i);
        }
        return names;
    }();
    return reserved.contains(name.toUpper());
}

} // namespace

QString sanitizeFileName(const QString& name)
{
    QString cleaned = name;
    for (QChar& c : cleaned) {
        if (isForbidden(c))
            c = QLatin1Char('_');
    }
    qsizetype end = cleaned.size();
    while (end > 0 && (cleaned[end - 1] == QLatin1Char('.') || cleaned[end - 1] == QLatin1Char(' ')))
        --end;
    cleaned.truncate(end);
    if (cleaned.isEmpty())
        cleaned = QStringLiteral("report");
    // Windows takes a name whose stem is a device name for the device, whatever its extension
    // (CON.pdf is the console), so the stem is tested and mended: CON.pdf becomes CON_report.pdf.
    const qsizetype dot = cleaned.indexOf(QLatin1Char('.'));
    const qsizetype stemLength = dot < 0 ? cleaned.size() : dot;
    if (isReservedDeviceName(cleaned.left(stemLength)))
        cleaned.insert(stemLength, QStringLiteral("_report"));
    if (cleaned.size() > kMaxLength) {
        cleaned.truncate(kMaxLength);
        // A cut through a surrogate pair would leave half a character, which no file system takes.
        if (cleaned.back().isHighSurrogate())
            cleaned.chop(1);
    }
    return cleaned;
}
