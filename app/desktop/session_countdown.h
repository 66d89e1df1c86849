#pragma once

#include "core/utils/duration.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

// The time left counted down each second from the last reading, between the readings.
// It never goes below zero; a new reading sets it again.
class SessionCountdown : public QObject {
    Q_OBJECT

public:
    using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

    explicit SessionCountdown(QObject* parent = nullptr);

    // The time left of a new reading; absent stops the countdown.
    void setReading(std::optional<Duration> timeLeft);
    std::optional<Duration> timeLeft() const;

    // The monotonic clock the countdown runs on; tests replace it.
    void setSteadyNow(SteadyNow now) { _now = std::move(now); }
    // Period of the ticks; tests shorten it.
    std::chrono::milliseconds tickInterval{std::chrono::seconds(1)};

signals:
    // Each second while a time left is known.
    void ticked();

private:
    SteadyNow _now;
    QTimer _timer;
    std::optional<Duration> _atReading;
    std::chrono::steady_clock::time_point _readAt;
};
