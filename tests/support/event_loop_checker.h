#pragma once

#include <QTimer>

#include <chrono>

// Counts turns of the event loop with a timer of its own, in the manner of QCoro's tests. A
// negative check ("no further tick came") waits until this timer has fired a few times at
// the interval of what must stay silent, instead of for a fixed time: on a loaded machine a
// fixed wait may pass before the loop has had a chance to run what is checked.
class EventLoopChecker : public QObject {
public:
    explicit EventLoopChecker(std::chrono::milliseconds interval) {
        QObject::connect(&_timer, &QTimer::timeout, this, [this] { ++_ticks; });
        _timer.start(interval);
    }

    int ticks() const { return _ticks; }

private:
    QTimer _timer;
    int _ticks = 0;
};
