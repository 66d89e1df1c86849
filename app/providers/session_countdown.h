#pragma once

#include "core/utils/duration.h"
#include "data/models/session_snapshot.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QProperty>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

// The session as it stands now, counted on from the latest reading: the session time grown
// and the time left shrunk by the whole seconds gone since the reading (never below zero),
// and what follows from them (the share used, time low). The home screen, the
// notification-area icon and the floating widget all show these figures, so they agree at
// every moment; the next reading sets them again. While the reading stands (the router no
// longer answers) the figures stay as they were read.
//
// It wakes only when a figure changes as the displays that ask for it show it (see
// setDemand): each second for a clock, at the minute for whole minutes, and not at all
// while no display asks or nothing moves any more. A late wake (a busy or sleeping
// computer) catches up at once: the figures follow the clock, not the number of wakes.
class SessionCountdown : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made at start-up")
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(bool standing READ standing NOTIFY standingChanged)
    Q_PROPERTY(bool timeLow READ timeLow NOTIFY timeLowChanged BINDABLE bindableTimeLow)

public:
    // How finely a display shows the times, coarsest first: whole minutes; the long form
    // (seconds under an hour, minutes from there on); a clock of seconds.
    enum class Resolution { Minutes, Long, Seconds };
    Q_ENUM(Resolution)

    explicit SessionCountdown(QObject* parent = nullptr);

    // A new reading, taken at `readAt` (the wall-clock time of the reading); the count
    // starts from now. `standing`: the figures stay as read until the next one.
    void setReading(const std::optional<SessionSnapshot>& reading,
                    const std::optional<QDateTime>& readAt, bool standing = false);

    // What a display shows: the countdown wakes at the finest resolution asked for. No
    // resolution (or the display gone) withdraws its demand; with none left the countdown
    // does not wake at all, and it catches up as soon as a display asks again.
    void setDemand(const QObject* display, std::optional<Resolution> resolution);
    std::optional<Resolution> resolution() const { return _resolution; }
    // Some display asks for the figures.
    bool active() const { return _resolution.has_value(); }
    bool standing() const { return _standing; }

    // The reading as it stands now (absent before any reading).
    std::optional<SessionSnapshot> live() const { return _live.value(); }
    QBindable<std::optional<SessionSnapshot>> bindableLive() { return &_live; }
    // The wall-clock moment the figures stand at: the reading's time plus the whole
    // seconds gone.
    QDateTime at() const { return _at.value(); }
    QBindable<QDateTime> bindableAt() { return &_at; }
    // The time left shown now: whole seconds, rounded down.
    std::optional<Duration> timeLeft() const { return _timeLeft.value(); }
    QBindable<std::optional<Duration>> bindableTimeLeft() { return &_timeLeft; }
    // The share of the time allowance used now, 0 to 100.
    std::optional<double> usagePercent() const { return _usagePercent.value(); }
    QBindable<std::optional<double>> bindableUsagePercent() { return &_usagePercent; }
    bool timeLow() const { return _timeLow.value(); }
    QBindable<bool> bindableTimeLow() { return &_timeLow; }

    // The reading as it stands `elapsed` after it was taken: the session time grown and the
    // session's time left shrunk by the whole seconds gone (never below zero).
    static SessionSnapshot advanced(SessionSnapshot reading, Duration elapsed);
    // How many whole seconds after `gone` whole seconds since the reading the figures first
    // show otherwise at that resolution; absent when they never will. `readAt` dates the
    // reading (a time left to an expiry date counts from it).
    static std::optional<qint64> nextChange(const SessionSnapshot& reading, const QDateTime& readAt,
                                            qint64 gone, Resolution resolution);
    // When the countdown wakes next, from now; absent while it does not.
    std::optional<std::chrono::milliseconds> nextWake() const;

signals:
    void activeChanged();
    void standingChanged();
    void liveChanged();
    void atChanged();
    void timeLeftChanged();
    void usagePercentChanged();
    void timeLowChanged();

private:
    void _wake();
    void _updateDemand();

    std::optional<SessionSnapshot> _reading;
    QDateTime _readAt;
    std::chrono::steady_clock::time_point _readSteady;
    bool _standing = false;
    struct Demand {
        Resolution resolution;
        QMetaObject::Connection gone;
    };
    QHash<const QObject*, Demand> _demands;
    std::optional<Resolution> _resolution;
    QTimer _timer;

    Q_OBJECT_BINDABLE_PROPERTY(SessionCountdown, std::optional<SessionSnapshot>, _live,
                               &SessionCountdown::liveChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SessionCountdown, QDateTime, _at, &SessionCountdown::atChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SessionCountdown, std::optional<Duration>, _timeLeft,
                               &SessionCountdown::timeLeftChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SessionCountdown, std::optional<double>, _usagePercent,
                               &SessionCountdown::usagePercentChanged)
    Q_OBJECT_BINDABLE_PROPERTY(SessionCountdown, bool, _timeLow, &SessionCountdown::timeLowChanged)
};
