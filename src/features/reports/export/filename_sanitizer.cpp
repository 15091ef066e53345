#include "features/reports/export/filename_sanitizer.h"

#include <QStringList>

namespace {

constexpr qsizetype kMaxLength = 200;

bool isForbidden(QChar c)
{
    return c.unicode() < 0x20 || QStringView(u"<>:\"/\\|?*").contains(c);
}

// The marks and overrides that change the direction text is shown in: a name holding one can show
// its letters in another order than they are (an override makes "report\u202Efdp.exe" read
// "reportexe.pdf").
bool isDirectionControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F || u == 0x061C;
}

bool isReservedDeviceName(const QString& name)
{
    static const QStringList reserved = [] {
        QStringList names{QStringLiteral("CON"), QStringLiteral("PRN"),    QStringLiteral("AUX"),
                          QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
        for (int i = 0; i <= 9; ++i)
            names << QStringLiteral("COM%1").arg(i) << QStringLiteral("LPT%1").arg(i);
        // Windows takes the superscript digits one, two and three for ports too.
        for (const QChar digit : {QChar(0x00B9), QChar(0x00B2), QChar(0x00B3)})
            names << QStringLiteral("COM") + digit << QStringLiteral("LPT") + digit;
        return names;
    }();
    return reserved.contains(name.toUpper());
}

} // namespace

QString sanitizeFileName(const QString& name)
{
    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar c : name) {
        if (isDirectionControl(c))
            continue;
        cleaned.append(isForbidden(c) ? QChar(u'_') : c);
    }
    qsizetype end = cleaned.size();
    while (end > 0 && (cleaned[end - 1] == QLatin1Char('.') || cleaned[end - 1] == QLatin1Char(' ')))
        --end;
    cleaned.truncate(end);
    if (cleaned.isEmpty())
        cleaned = QStringLiteral("report");
    // Windows takes a name whose stem is a device name for the device, whatever its extension
    // (CON.pdf is the console) and with spaces before the dot ("CON .pdf" too), so the stem without
    // those spaces is tested and mended: CON.pdf becomes CON_report.pdf.
    const qsizetype dot = cleaned.indexOf(QLatin1Char('.'));
    qsizetype stemLength = dot < 0 ? cleaned.size() : dot;
    while (stemLength > 0 && cleaned[stemLength - 1] == QLatin1Char(' '))
        --stemLength;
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
