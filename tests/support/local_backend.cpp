#include "support/local_backend.h"

#include <QFile>
#include <QHash>
#include <QTextStream>

#include <stdexcept>

namespace {

const QHash<QString, QString>& settings()
{
    static const QHash<QString, QString> values = [] {
        QHash<QString, QString> result;
        const QString path = qEnvironmentVariable("ULMORA_TEST_BACKEND_ENV");
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
            throw std::runtime_error("The local back end of the test run is not available: "
                                     "run this test through ctest, which starts it.");
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq > 0)
                result.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
        }
        return result;
    }();
    return values;
}

} // namespace

QString LocalBackend::value(const QString& key)
{
    return settings().value(key);
}

QString LocalBackend::url()
{
    return value(QStringLiteral("SUPABASE_URL"));
}

QString LocalBackend::publishableKey()
{
    return value(QStringLiteral("SUPABASE_PUBLISHABLE_KEY"));
}

QString LocalBackend::databaseUrl()
{
    return value(QStringLiteral("DATABASE_URL"));
}
