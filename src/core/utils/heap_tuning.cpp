#include "core/utils/heap_tuning.h"

// The settings are the GNU C library's own; elsewhere (Windows, macOS) the heap keeps its defaults.
// <cstddef> comes first: a C library header is what defines __GLIBC__.
#include <cstddef>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

void tuneHeapForLargeReads()
{
#if defined(__GLIBC__)
    // 32 MiB is the largest threshold the C library accepts on 64-bit systems.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MXFAST, 0);
#endif
}

void releaseFreedHeapMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

namespace {

// Large work running now: the memory is handed back only once none is.
int largeWorkRunning = 0;

// The timer that hands the memory back once the program has been without large work for a moment,
// made with the application (and gone with it).
QTimer* quietTimer()
{
    static QPointer<QTimer> timer;
    if (!timer && QCoreApplication::instance()) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setInterval(kFreedMemoryQuietMs);
        QObject::connect(timer, &QTimer::timeout, [] {
            if (largeWorkRunning == 0)
                releaseFreedHeapMemory();
        });
    }
    return timer;
}

} // namespace

FreedHeapMemoryReleaser::FreedHeapMemoryReleaser()
{
    ++largeWorkRunning;
}

FreedHeapMemoryReleaser::~FreedHeapMemoryReleaser()
{
    --largeWorkRunning;
    if (largeWorkRunning > 0)
        return;
    QTimer* timer = quietTimer();
    if (timer && QCoreApplication::instance()->thread() == QThread::currentThread())
        timer->start();
    else
        releaseFreedHeapMemory();
}
