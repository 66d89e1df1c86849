#include "desktop/session_countdown.h"

#include <algorithm>

using namespace std::chrono;

SessionCountdown::SessionCountdown(QObject* parent)
    : QObject(parent), _now([] { return steady_clock::now(); }) {
    _timer.setSingleShot(true);
    _timer.setTimerType(Qt::PreciseTimer);
    connect(&_timer, &QTimer::timeout, this, [this] {
        _schedule();
        emit ticked();
    });
}

void SessionCountdown::setReading(std::optional<Duration> timeLeft) {
    _atReading = timeLeft;
    _readAt = _now();
    _schedule();
}

void SessionCountdown::setStep(seconds step) {
    step = std::max(step, seconds(1));
    if (step == _step)
        return;
    _step = step;
    _schedule();
}

Duration SessionCountdown::_exactLeft() const {
    return floor<seconds>(*_atReading) - duration_cast<Duration>(_now() - _readAt);
}

std::optional<Duration> SessionCountdown::timeLeft() const {
    if (!_atReading)
        return std::nullopt;
    // The reading's whole seconds less the whole seconds gone since, as the window counts.
    return std::max<Duration>(ceil<seconds>(_exactLeft()), Duration::zero());
}

std::optional<Duration> SessionCountdown::untilNextStep(Duration exactLeft, seconds step,
                                                        std::optional<seconds> mark) {
    // The whole seconds shown go down by one as each second since the reading ends. A
    // display of whole steps, rounded down, changes when they fall to one less than a
    // multiple of the step: 59 min 59 s is the first "59 min".
    const seconds shown = ceil<seconds>(exactLeft);
    const seconds next = (shown / step) * step - seconds(1);
    std::optional<Duration> wait;
    if (next >= seconds(0))
        wait = exactLeft - next;
    if (mark && shown > *mark && (!wait || exactLeft - *mark < *wait))
        wait = exactLeft - *mark;
    return wait;
}

void SessionCountdown::_schedule() {
    const std::optional<Duration> wait =
        _atReading ? untilNextStep(_exactLeft(), _step, mark) : std::nullopt;
    if (!wait) {
        _timer.stop();
        return;
    }
    // Scaled to the length of a second, rounded up, and a moment late rather than early.
    const Duration scaled = *wait * tickInterval.count() / 1000;
    _timer.start(ceil<milliseconds>(scaled) + milliseconds(1));
}
