#include "features/backup/domain/backup_json.h"

#include <QCryptographicHash>

QString backupTimestampText(const QDateTime& moment, int microseconds)
{
    const QDateTime utc = moment.toUTC();
    const QDate date = utc.date();
    const QTime time = utc.time();
    const QString micro = microseconds > 0 && microseconds < 1000
                              ? QStringLiteral("%1").arg(microseconds, 3, 10, QLatin1Char('0'))
                              : QString();
    return QStringLiteral("%1-%2-%3T%4:%5:%6.%7%8Z")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .arg(time.msec(), 3, 10, QLatin1Char('0'))
        .arg(micro);
}

QByteArray backupJsonBytes(const nlohmann::ordered_json& value)
{
    const std::string text = value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}
