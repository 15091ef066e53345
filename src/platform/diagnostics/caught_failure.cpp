#include "platform/diagnostics/caught_failure.h"

#include "platform/diagnostics/log_categories.h"

namespace {

QString withCause(QString text, const TracedFailure& traced)
{
    const QString cause = traced.cause();
    if (!cause.isEmpty())
        text += QStringLiteral(" (cause: ") + cause + QLatin1Char(')');
    return text;
}

} // namespace

QString describeFailure(const std::exception_ptr& error)
{
    if (!error)
        return QStringLiteral("no failure");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        const QString text = QString::fromUtf8(failure.what());
        if (const auto* traced = dynamic_cast<const TracedFailure*>(&failure))
            return withCause(text, *traced);
        return text;
    } catch (const TracedFailure& traced) {
        return withCause(QStringLiteral("a failure"), traced);
    } catch (...) {
        return QStringLiteral("a failure of a type that is not an exception");
    }
}

void logCaught(const char* where, const std::exception_ptr& error)
{
    qCWarning(ulmoraFailures, "%s: %s", where, qUtf8Printable(describeFailure(error)));
}

void logShownFailure(const QString& shown, const std::exception_ptr& error)
{
    qCWarning(ulmoraFailures, "Shown \"%s\" for: %s", qUtf8Printable(shown), qUtf8Printable(describeFailure(error)));
}
