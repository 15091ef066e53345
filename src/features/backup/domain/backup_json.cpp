#include "features/backup/domain/backup_json.h"

#include <openssl/evp.h>

#include <stdexcept>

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

struct Sha256::Context {
    struct Free {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> digest{EVP_MD_CTX_new()};
};

Sha256::Sha256()
    : m_context(std::make_unique<Context>())
{
    if (!m_context->digest || EVP_DigestInit_ex(m_context->digest.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available.");
}

Sha256::~Sha256() = default;

void Sha256::addData(QByteArrayView bytes)
{
    if (!bytes.isEmpty() && EVP_DigestUpdate(m_context->digest.get(), bytes.data(), std::size_t(bytes.size())) != 1)
        throw std::runtime_error("SHA-256 failed.");
}

QString Sha256::hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_context->digest.get(), digest, &length) != 1)
        throw std::runtime_error("SHA-256 failed.");
    return QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char*>(digest), qsizetype(length)).toHex());
}

QString sha256Hex(QByteArrayView bytes)
{
    Sha256 hash;
    hash.addData(bytes);
    return hash.hex();
}
