#pragma once

#include "core/utils/duration.h"
#include "data/models/session_snapshot.h"
#include "providers/session_countdown.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class SessionController;

// The session figures shown outside the window (the notification-area icon and the
// floating widget), as the session countdown has them now: the state, the time left, the
// share of the time used and the data used, and the icon's tooltip. The tooltip gives the
// time left in minutes, so that the icon changes once a minute; the time left in seconds
// (timeLeftText) moves each second only while something shows it. While the router
// cannot be reached the figures are those of the last reading, as they were then, and
// lastReadText says when that was.
class DesktopStatus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given by the desktop shell")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString timeLeftText READ timeLeftText NOTIFY timeLeftTextChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY percentTextChanged)
    Q_PROPERTY(double usedFraction READ usedFraction NOTIFY percentTextChanged)
    Q_PROPERTY(QString dataText READ dataText NOTIFY dataTextChanged)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY tooltipChanged)
    Q_PROPERTY(QString lastReadText READ lastReadText NOTIFY lastReadTextChanged)

public:
    // LastKnown: a session was active at the last reading, and the router has not
    // answered since.
    enum class State { NotConnected, Connected, TimeLow, LastKnown };
    Q_ENUM(State)

    DesktopStatus(SessionController* controller, SessionCountdown* countdown,
                  QObject* parent = nullptr);

    State state() const { return _state; }
    QString timeLeftText() const { return _timeLeftText; }
    QString percentText() const { return _percentText; }
    double usedFraction() const { return _usedFraction; }
    QString dataText() const { return _dataText; }
    QString tooltip() const { return _tooltip; }
    // The time of the reading shown ("12:03") while the router cannot be reached, else empty.
    QString lastReadText() const { return _lastReadText; }
    SessionCountdown* countdown() const { return _countdown; }
    // Whether a display of the time left in seconds is up (the floating widget); without
    // one the figures move at the minute, for the icon.
    void setSecondsShown(bool shown);
    bool secondsShown() const { return _secondsShown; }
    // Whether anything outside the window shows the figures at all; while not, the
    // countdown is not woken for them.
    void setShown(bool shown);
    bool shown() const { return _shown; }

    // The decisions, for the properties above and for tests.
    // No active session: not connected; the router unreachable since a reading with one:
    // last known; a known time left of ten minutes or less: low.
    static State stateFor(bool connected, std::optional<Duration> timeLeft,
                          bool routerUnreachable = false);
    // Data used: received and sent together; absent when the reading has neither.
    static std::optional<qint64> dataUsed(const SessionSnapshot& snapshot);
    // "Vorla Wifi — <state>", then the time left in minutes (or unlimited) and the data
    // used while connected; while last known, the time of that reading first.
    static QString tooltipFor(State state, std::optional<Duration> timeLeft,
                              std::optional<qint64> dataUsed, const QString& language,
                              bool timeUnlimited = false, const QString& lastRead = {});

signals:
    void stateChanged();
    void timeLeftTextChanged();
    void percentTextChanged();
    void dataTextChanged();
    void tooltipChanged();
    void lastReadTextChanged();

private:
    void _update();
    void _demand();

    QPointer<SessionController> _controller;
    QPointer<SessionCountdown> _countdown;
    bool _secondsShown = false;
    bool _shown = true;
    State _state = State::NotConnected;
    QString _timeLeftText;
    QString _percentText;
    double _usedFraction = 0.0;
    QString _dataText;
    QString _tooltip;
    QString _lastReadText;
};
