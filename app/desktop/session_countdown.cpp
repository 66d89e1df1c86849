#include "desktop/session_countdown.h"

#include <algorithm>

SessionCountdown::SessionCountdown(QObject* parent)
    : QObject(parent), _now([] { return std::chrono::steady_clock::now(); }) {
    connect(&_timer, &QTimer::timeout, this, [this] {
        if (timeLeft() <= Duration::zero())
            _timer.stop();
        emit ticked();
    });
}

void SessionCountdown::setReading(std::optional<Duration> timeLeft) {
    _atReading = timeLeft;
    _readAt = _now();
    if (timeLeft && *timeLeft > Duration::zero()) {
        _timer.start(tickInterval);
    } else {
        _timer.stop();
    }
}

std::optional<Duration> SessionCountdown::timeLeft() const {
    if (!_atReading)
        return std::nullopt;
    const auto elapsed = std::chrono::duration_cast<Duration>(_now() - _readAt);
    // Whole seconds, so that the display ticks once a second.
    const auto left = std::chrono::floor<std::chrono::seconds>(*_atReading - elapsed);
    return std::max<Duration>(left, Duration::zero());
}
