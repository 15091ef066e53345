#include "platform/ui/work_progress.h"

#include <QLocale>

namespace {

constexpr qint64 kTurnAfterMs = 40;

} // namespace

WorkProgress::WorkProgress(Listener listener)
    : m_listener(std::move(listener))
{
    m_sinceTurn.start();
}

bool WorkProgress::due()
{
    if (!m_listener || m_sinceTurn.elapsed() < kTurnAfterMs)
        return false;
    m_sinceTurn.restart();
    return true;
}

void WorkProgress::tell(const QString& text) const
{
    if (m_listener)
        m_listener(text);
}

QString WorkProgress::count(qint64 number)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(number);
}

QString WorkProgress::rowsText(qint64 done, qint64 total)
{
    return QStringLiteral("%1 of %2 rows").arg(count(done), count(total));
}

QString WorkProgress::pageText(qint64 page, qint64 pages)
{
    return QStringLiteral("Page %1 of %2").arg(count(page), count(pages));
}

QString WorkProgress::filesText(qint64 done, qint64 total, const QString& what)
{
    return QStringLiteral("%1 of %2 files %3").arg(count(done), count(total), what);
}
