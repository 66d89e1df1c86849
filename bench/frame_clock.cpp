/*
 * Pairs the time each scene graph synchronisation begins with the swap that follows, and answers
 * queries on the recorded pairs under the same mutex.
 */
#include "frame_clock.h"

#include <QMutexLocker>

FrameClock::FrameClock(QQuickWindow* window) : QObject(window) {
    // Direct connections: the time is taken on the thread that renders, at the moment.
    connect(
        window, &QQuickWindow::beforeSynchronizing, this,
        [this] {
            const QMutexLocker lock(&_mutex);
            _syncing = BenchClock::now();
        },
        Qt::DirectConnection);
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            // Read before locking, so waiting for a query to release the mutex does not delay the
            // recorded swap time.
            const auto now = BenchClock::now();
            const QMutexLocker lock(&_mutex);
            _frames.push_back({_syncing, now});
        },
        Qt::DirectConnection);
}

std::optional<BenchClock::time_point>
FrameClock::firstFrameAfter(BenchClock::time_point since) const {
    const QMutexLocker lock(&_mutex);
    // Frames are stored in swap order, so the first match is the earliest; one synchronised
    // exactly at `since` does not count.
    for (const Frame& frame : _frames)
        if (frame.synced > since)
            return frame.swapped;
    return std::nullopt;
}

int FrameClock::framesSince(BenchClock::time_point since) const {
    const QMutexLocker lock(&_mutex);
    int count = 0;
    for (const Frame& frame : _frames)
        count += frame.synced > since ? 1 : 0;
    return count;
}
