#pragma once

#include <QElapsedTimer>
#include <QString>

#include <functional>

// How far a long piece of work on the user-interface loop has got (the rows of a report file, its
// pages, the files of a backup), told to the page that waits for it, and when the work should let
// the loop run. The work asks due() after each row, page or file; when it is due (about every
// 40 ms of work), it tells where it stands and awaits nextLoopTurn(). Without a listener nothing is
// ever due, so the work runs through as one piece.
class WorkProgress {
public:
    using Listener = std::function<void(const QString& text)>;

    WorkProgress() = default;
    explicit WorkProgress(Listener listener);

    // True once the work has run for a while since it last let the loop run; the clock starts anew.
    bool due();
    // Tells the listener, if any, where the work stands.
    void tell(const QString& text) const;

    // "12,000 of 50,000 rows"
    static QString rowsText(qint64 done, qint64 total);
    // "Page 800 of 2,632"
    static QString pageText(qint64 page, qint64 pages);
    // "5 of 24 files written", or "verified" and so on: `done` of `total` files and what was done.
    static QString filesText(qint64 done, qint64 total, const QString& what);
    // A count with its thousands grouped: 12,000.
    static QString count(qint64 number);

private:
    Listener m_listener;
    QElapsedTimer m_sinceTurn;
};
