#include "desktop/desktop_status.h"

#include "core/localization/app_localizations.h"
#include "core/utils/formatters.h"
#include "providers/session_controller.h"

#include <algorithm>
#include <cmath>

namespace {
template <typename T>
void assign(T& field, const T& value, DesktopStatus* status, void (DesktopStatus::*changed)()) {
    if (field == value)
        return;
    field = value;
    emit(status->*changed)();
}
} // namespace

DesktopStatus::DesktopStatus(SessionController* controller, QObject* parent)
    : QObject(parent), _controller(controller) {
    for (auto notify : {&SessionMonitor::snapshotChanged, &SessionMonitor::routerUnreachableChanged,
                        &SessionMonitor::lastReadAtChanged})
        connect(controller->monitor(), notify, this, &DesktopStatus::_read);
    connect(controller->settings(), &AppSettings::localeChanged, this, &DesktopStatus::_update);
    connect(&_countdown, &SessionCountdown::ticked, this, &DesktopStatus::_update);
    // Nothing shows seconds until a display of them is up; the state turns to time low at
    // ten minutes whatever the step.
    _countdown.mark = std::chrono::seconds(600);
    _countdown.setStep(std::chrono::minutes(1));
    _read();
}

void DesktopStatus::setSecondsShown(bool shown) {
    if (shown == _secondsShown)
        return;
    _secondsShown = shown;
    _countdown.setStep(shown ? std::chrono::seconds(1) : std::chrono::minutes(1));
    _update();
}

QString DesktopStatus::minutesLeft(std::optional<Duration> timeLeft) {
    if (!timeLeft)
        return Formatters::duration(timeLeft);
    // Rounded down, as the seconds are: 59 min 57 s left is "59 min", never "1 h".
    const auto minutes = std::chrono::floor<std::chrono::minutes>(*timeLeft);
    if (minutes >= std::chrono::hours(1))
        return Formatters::duration(minutes);
    if (minutes < std::chrono::minutes(1))
        return QStringLiteral("< 1 min");
    return QString::number(minutes.count()) + QStringLiteral(" min");
}

DesktopStatus::State DesktopStatus::stateFor(bool connected, std::optional<Duration> timeLeft,
                                             bool routerUnreachable) {
    if (!connected)
        return State::NotConnected;
    if (routerUnreachable)
        return State::LastKnown;
    return timeLeft && *timeLeft <= std::chrono::seconds(600) ? State::TimeLow : State::Connected;
}

std::optional<qint64> DesktopStatus::dataUsed(const SessionSnapshot& snapshot) {
    if (!snapshot.bytesIn && !snapshot.bytesOut)
        return std::nullopt;
    return snapshot.bytesIn.value_or(0) + snapshot.bytesOut.value_or(0);
}

QString DesktopStatus::tooltipFor(State state, std::optional<Duration> timeLeft,
                                  std::optional<qint64> dataUsed, const QString& language,
                                  bool timeUnlimited, const QString& lastRead) {
    auto text = [&](const char* key) {
        return AppLocalizations::translate(language, QString::fromLatin1(key));
    };
    const char* stateKey = state == State::NotConnected ? "disconnected"
                           : state == State::TimeLow    ? "alert_expiry_title"
                           : state == State::LastKnown  ? "router_unreachable"
                                                        : "connected";
    QString tooltip = text("app_title") + QStringLiteral(" — ") + text(stateKey);
    if (state == State::NotConnected)
        return tooltip;
    if (state == State::LastKnown && !lastRead.isEmpty())
        tooltip += QLatin1Char('\n') + text("last_read") + lastRead;
    return tooltip + QLatin1Char('\n') + text("notif_left") +
           (timeUnlimited ? text("time_unlimited") : minutesLeft(timeLeft)) + QLatin1Char('\n') +
           text("notif_data") + Formatters::bytes(dataUsed);
}

void DesktopStatus::_read() {
    if (!_controller)
        return;
    const SessionMonitor* monitor = _controller->monitor();
    const std::optional<SessionSnapshot>& snapshot = monitor->snapshot();
    const bool lastKnown = monitor->routerUnreachable() && snapshot && snapshot->connected;
    // Only a reading that differs from the last, or a router that answers again or stops
    // answering, restarts the countdown; while the router is away it stands still at the
    // figures of the last reading.
    if (snapshot != _reading || lastKnown != _lastKnown) {
        _reading = snapshot;
        _lastKnown = lastKnown;
        const std::optional<QDateTime>& readAt = monitor->lastReadAt();
        _lastKnownLeft.reset();
        if (lastKnown) {
            const std::optional<Duration> left =
                snapshot->effectiveTimeLeft(readAt.value_or(Clock::now()));
            if (left)
                _lastKnownLeft = std::max<Duration>(std::chrono::floor<std::chrono::seconds>(*left),
                                                    Duration::zero());
        }
        _countdown.setReading(snapshot && snapshot->connected && !lastKnown
                                  ? snapshot->effectiveTimeLeft()
                                  : std::nullopt);
    }
    _update();
}

void DesktopStatus::_update() {
    if (!_controller)
        return;
    const bool connected = _reading && _reading->connected;
    const std::optional<Duration> left = !connected   ? std::nullopt
                                         : _lastKnown ? _lastKnownLeft
                                                      : _countdown.timeLeft();
    const bool unlimited = connected && _reading->timeUnlimited();
    const std::optional<double> percent = connected ? _reading->usagePercent() : std::nullopt;
    const std::optional<qint64> data = connected ? dataUsed(*_reading) : std::nullopt;
    const State state = stateFor(connected, left, _lastKnown);
    const std::optional<QDateTime>& readAt = _controller->monitor()->lastReadAt();
    const QString lastRead =
        _lastKnown && readAt ? readAt->toString(QStringLiteral("HH:mm")) : QString();
    const QString language = _controller->settings()->locale();

    assign(_state, state, this, &DesktopStatus::stateChanged);
    assign(_timeLeftText,
           unlimited ? AppLocalizations::translate(language, QStringLiteral("time_unlimited"))
                     : Formatters::clock(left),
           this, &DesktopStatus::timeLeftTextChanged);
    const double fraction = std::clamp(percent.value_or(0.0) / 100.0, 0.0, 1.0);
    const QString percentText =
        percent ? QString::number(std::lround(*percent)) + QStringLiteral(" %") : QString();
    if (percentText != _percentText || fraction != _usedFraction) {
        _percentText = percentText;
        _usedFraction = fraction;
        emit percentTextChanged();
    }
    assign(_dataText, Formatters::bytes(data), this, &DesktopStatus::dataTextChanged);
    assign(_lastReadText, lastRead, this, &DesktopStatus::lastReadTextChanged);
    assign(_tooltip, tooltipFor(state, left, data, language, unlimited, lastRead), this,
           &DesktopStatus::tooltipChanged);
}
