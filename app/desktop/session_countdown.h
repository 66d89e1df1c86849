#pragma once

#include "core/utils/duration.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

// The time left counted down from the last reading between the readings: the reading's
// whole seconds less the whole seconds gone since (as the window's own count goes). It
// never goes below zero; a new reading sets it again. It wakes only when a display of
// whole steps, rounded down, changes: each second for a display of seconds, each minute
// for a display of minutes.
class SessionCountdown : public QObject {
    Q_OBJECT

public:
    using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

    explicit SessionCountdown(QObject* parent = nullptr);

    // The time left of a new reading; absent stops the countdown.
    void setReading(std::optional<Duration> timeLeft);
    std::optional<Duration> timeLeft() const;
    // How far apart the ticks are in time left (one second by default).
    void setStep(std::chrono::seconds step);
    std::chrono::seconds step() const { return _step; }

    // With that exact time left (the reading's whole seconds less the time gone), how long
    // until a display of whole steps rounded down changes, or the time left shown reaches
    // `mark`; absent when neither will any more.
    static std::optional<Duration> untilNextStep(Duration exactLeft, std::chrono::seconds step,
                                                 std::optional<std::chrono::seconds> mark = {});
    // A time left at which the countdown also wakes, whatever its step (where a display
    // changes colour); set before the first reading.
    std::optional<std::chrono::seconds> mark;

    // The monotonic clock the countdown runs on; tests replace it.
    void setSteadyNow(SteadyNow now) { _now = std::move(now); }
    // The length of one second for the waits between ticks; tests shorten it.
    std::chrono::milliseconds tickInterval{std::chrono::seconds(1)};

signals:
    // Each time a display of whole steps changes.
    void ticked();

private:
    Duration _exactLeft() const;
    void _schedule();

    SteadyNow _now;
    QTimer _timer;
    std::chrono::seconds _step{1};
    std::optional<Duration> _atReading;
    std::chrono::steady_clock::time_point _readAt;
};
