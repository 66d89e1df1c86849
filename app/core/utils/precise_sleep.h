#pragma once

#include <QTimer>

#include <QCoro/QCoroTimer>

#include <chrono>

// A pause that never ends early. QCoro::sleepFor uses Qt's default coarse timer, which
// may fire up to 5 % before its interval; a pause that a peer or a polling rule relies on
// must last at least as long as it says.
template <typename Rep, typename Period>
QCoro::Task<> preciseSleep(std::chrono::duration<Rep, Period> pause) {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    // Rounded up, so that a pause of microseconds is not cut to a shorter one.
    timer.start(std::chrono::ceil<std::chrono::milliseconds>(pause));
    co_await timer;
}
