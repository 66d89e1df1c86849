/*
 * Keeps the figures of the last reading running between readings, waking only when a displayed
 * figure would change. setReading() stores the snapshot and setDemand() the resolution a display
 * wants; _wake() then moves _at and _live to the present whole second, from which the bindings
 * work out the time left, the share and the time-low state. It asks nextChange() when the finest
 * resolution in demand will show something new and sets a single-shot timer for that moment.
 * Without a reading or a demand, or while standing, the timer stays off.
 */
#include "providers/session_countdown.h"

#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "core/utils/session_thresholds.h"

#include <algorithm>

using namespace std::chrono;

namespace {
// What the displays of one resolution show of the figures that run with the clock.
struct Shown {
    std::optional<qint64> left;
    std::optional<qint64> uptime;
    std::optional<int> percent;
    bool gaugeHigh = false;
    bool timeLow = false;
    bool operator==(const Shown&) const = default;
};

std::optional<Duration> wholeTimeLeft(const SessionSnapshot& live, const QDateTime& at) {
    const std::optional<Duration> left = live.effectiveTimeLeft(at);
    if (!left)
        return std::nullopt;
    return std::max<Duration>(floor<seconds>(*left), Duration::zero());
}

// Rounds down to the step shown, in seconds, so that moments which look alike compare equal: 754 s
// by minutes is 754 / 60 = 12 steps, hence 720.
std::optional<qint64> key(const std::optional<Duration>& value,
                          SessionCountdown::Resolution resolution) {
    if (!value)
        return std::nullopt;
    seconds step(1);
    if (resolution == SessionCountdown::Resolution::Minutes)
        step = minutes(1);
    else if (resolution == SessionCountdown::Resolution::Long)
        step = Formatters::durationStep(*value);
    return floor<seconds>(*value) / step * step.count();
}

Shown shownAt(const SessionSnapshot& reading, const QDateTime& readAt, qint64 gone,
              SessionCountdown::Resolution resolution) {
    const SessionSnapshot live = SessionCountdown::advanced(reading, seconds(gone));
    const std::optional<Duration> left = wholeTimeLeft(live, readAt.addSecs(gone));
    Shown shown;
    shown.left = key(left, resolution);
    // Judged on the time left itself, not on its rounded key, so the colour can change between two
    // steps.
    shown.timeLow = SessionThresholds::isTimeLow(left);
    // Whole minutes are all the notification-area icon shows, with its time-low colour.
    if (resolution == SessionCountdown::Resolution::Minutes)
        return shown;
    shown.uptime = key(live.uptime, resolution);
    if (const std::optional<double> percent = live.usagePercent()) {
        shown.percent = Formatters::roundedPercent(*percent);
        shown.gaugeHigh = *percent >= SessionThresholds::gaugeHigh;
    }
    return shown;
}
} // namespace

SessionCountdown::SessionCountdown(QObject* parent) : QObject(parent) {
    _timer.setSingleShot(true);
    // A coarse timer may be 5 % off, 3 s on a minute's wait, and so fire before the figure has
    // changed.
    _timer.setTimerType(Qt::PreciseTimer);
    connect(&_timer, &QTimer::timeout, this, &SessionCountdown::_wake);
    // A test clock moved: the figures follow it at once.
    connect(Clock::instance(), &Clock::jumped, this, &SessionCountdown::_wake);
    _timeLeft.setBinding([this]() -> std::optional<Duration> {
        const std::optional<SessionSnapshot> live = _live.value();
        if (!live || !live->connected)
            return std::nullopt;
        return wholeTimeLeft(*live, _at.value());
    });
    _usagePercent.setBinding([this]() -> std::optional<double> {
        const std::optional<SessionSnapshot> live = _live.value();
        if (!live || !live->connected)
            return std::nullopt;
        return live->usagePercent();
    });
    _timeLow.setBinding([this] { return SessionThresholds::isTimeLow(_timeLeft.value()); });
}

void SessionCountdown::setReading(const std::optional<SessionSnapshot>& reading,
                                  const std::optional<QDateTime>& readAt, bool standing) {
    _reading = reading;
    _readAt = readAt && readAt->isValid() ? *readAt : Clock::now();
    // Elapsed time counts from this call; _readAt only gives the date it is added to.
    _readSteady = Clock::steadyNow();
    if (standing != _standing) {
        _standing = standing;
        emit standingChanged();
    }
    _wake();
}

// An empty resolution withdraws the display's demand; a null display is ignored.
void SessionCountdown::setDemand(const QObject* display, std::optional<Resolution> resolution) {
    if (!display)
        return;
    const auto found = _demands.find(display);
    if (!resolution) {
        if (found == _demands.end())
            return;
        disconnect(found->gone);
        _demands.erase(found);
    } else if (found != _demands.end()) {
        found->resolution = *resolution;
    } else {
        // A display destroyed without withdrawing would otherwise keep the timer going at its
        // resolution. The pointer serves only as a key in the handler.
        const QMetaObject::Connection gone =
            connect(display, &QObject::destroyed, this, [this, display] {
                _demands.remove(display);
                _updateDemand();
            });
        _demands.insert(display, {*resolution, gone});
    }
    _updateDemand();
}

void SessionCountdown::_updateDemand() {
    std::optional<Resolution> finest;
    // std::max gives the finest only as long as Resolution lists its values from coarse to fine.
    // With no demands the result stays empty.
    for (const Demand& demand : std::as_const(_demands))
        finest = std::max(finest.value_or(demand.resolution), demand.resolution);
    if (finest == _resolution)
        return;
    const bool wasActive = active();
    _resolution = finest;
    if (active() != wasActive)
        emit activeChanged();
    _wake();
}

// Counts whole seconds and takes a negative elapsed time as zero. With 100 s of uptime, 3 s left
// and 5.7 s elapsed, the uptime becomes 105 s and the time left stops at 0.
SessionSnapshot SessionCountdown::advanced(SessionSnapshot s, Duration elapsed) {
    const Duration gone = std::max<Duration>(floor<seconds>(elapsed), Duration::zero());
    if (s.uptime)
        s.uptime = *s.uptime + gone;
    if (s.sessionTimeLeft)
        s.sessionTimeLeft = std::max<Duration>(*s.sessionTimeLeft - gone, Duration::zero());
    return s;
}

// Tries one second after another until the display would differ. By minutes, 754 s left shows as
// 720 and first changes 35 s later, when 719 s shows as 660.
std::optional<qint64> SessionCountdown::nextChange(const SessionSnapshot& reading,
                                                   const QDateTime& readAt, qint64 gone,
                                                   Resolution resolution) {
    if (!reading.connected)
        return std::nullopt;
    const Shown now = shownAt(reading, readAt, gone, resolution);
    // No figure shows a coarser step than the minute: one that has not changed a minute on
    // runs no more (a share alone moves only with the session time, which shows itself).
    for (qint64 later = 1; later <= 61; ++later)
        if (shownAt(reading, readAt, gone + later, resolution) != now)
            return later;
    return std::nullopt;
}

std::optional<milliseconds> SessionCountdown::nextWake() const {
    if (!_timer.isActive())
        return std::nullopt;
    return milliseconds(_timer.remainingTime());
}

void SessionCountdown::_wake() {
    const Duration sinceReading = duration_cast<Duration>(Clock::steadyNow() - _readSteady);
    const qint64 gone =
        _reading && !_standing ? std::max<qint64>(floor<seconds>(sinceReading).count(), 0) : 0;
    // The moment first, so that a display told of the new reading reads both together.
    _at = _reading ? _readAt.addSecs(gone) : QDateTime();
    _live = _reading ? std::optional<SessionSnapshot>(advanced(*_reading, seconds(gone)))
                     : std::nullopt;

    const std::optional<qint64> next = _reading && _resolution && !_standing
                                           ? nextChange(*_reading, _readAt, gone, *_resolution)
                                           : std::nullopt;
    if (!next) {
        _timer.stop();
        return;
    }
    // A moment late rather than early, so that the figures have changed when it looks.
    const Duration wait = seconds(gone + *next) - sinceReading;
    // The wait is above zero, since gone is the elapsed time rounded down and the next change is
    // at least 1 s on. With 4.2 s elapsed and a change 35 s on, it is 39 - 4.2 = 34.8 s, so the
    // timer gets 34801 ms.
    _timer.start(ceil<milliseconds>(wait) + milliseconds(1));
}
