/*
 * Turns the countdown's current reading into the ready-made texts and state that the icon and the
 * floating widget show. Signals from the countdown, the monitor and the locale setting all lead to
 * _update(), which recomputes every figure and announces only those that differ. In the other
 * direction _demand() tells the countdown how finely it has to tick for these displays. The static
 * functions hold the decisions and depend on their arguments, not on the object.
 */
#include "desktop/desktop_status.h"

#include "core/localization/app_localizations.h"
#include "core/utils/formatters.h"
#include "core/utils/session_thresholds.h"
#include "providers/session_controller.h"

#include <algorithm>

namespace {
// The field is stored before the signal goes out, so a slot that reads the property gets the new
// value; an equal value emits nothing.
template <typename T>
void assign(T& field, const T& value, DesktopStatus* status, void (DesktopStatus::*changed)()) {
    if (field == value)
        return;
    field = value;
    emit(status->*changed)();
}
} // namespace

DesktopStatus::DesktopStatus(SessionController* controller, SessionCountdown* countdown,
                             QObject* parent)
    : QObject(parent), _controller(controller), _countdown(countdown) {
    if (controller) {
        connect(controller->monitor(), &SessionMonitor::lastReadAtChanged, this,
                &DesktopStatus::_update);
        connect(controller->settings(), &AppSettings::localeChanged, this, &DesktopStatus::_update);
    }
    // Both signals lead to the same recomputation, as a reading can turn from live to standing
    // without its figures changing.
    if (countdown)
        for (auto notify : {&SessionCountdown::liveChanged, &SessionCountdown::standingChanged})
            connect(countdown, notify, this, &DesktopStatus::_update);
    _demand();
    _update();
}

void DesktopStatus::setSecondsShown(bool shown) {
    if (shown == _secondsShown)
        return;
    _secondsShown = shown;
    _demand();
}

void DesktopStatus::setShown(bool shown) {
    if (shown == _shown)
        return;
    _shown = shown;
    _demand();
}

// One demand per object, keyed by this: nothing when hidden, whatever _secondsShown says,
// otherwise seconds or minutes. Both setters come here, so their order does not matter.
void DesktopStatus::_demand() {
    if (!_countdown)
        return;
    using Resolution = SessionCountdown::Resolution;
    _countdown->setDemand(this, !_shown         ? std::nullopt
                                : _secondsShown ? std::optional(Resolution::Seconds)
                                                : std::optional(Resolution::Minutes));
}

// The order decides: with little time left and the router unreachable the result is LastKnown, not
// TimeLow, since the time left is then an old figure.
DesktopStatus::State DesktopStatus::stateFor(bool connected, std::optional<Duration> timeLeft,
                                             bool routerUnreachable) {
    if (!connected)
        return State::NotConnected;
    if (routerUnreachable)
        return State::LastKnown;
    return SessionThresholds::isTimeLow(timeLeft) ? State::TimeLow : State::Connected;
}

// One missing direction counts as zero: 300 bytes in and none reported out give 300. With both
// missing the result is absent, which differs from a known 0.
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
    // Without a time of reading the line is left out; the time left and the data still follow.
    if (state == State::LastKnown && !lastRead.isEmpty())
        tooltip += QLatin1Char('\n') + text("last_read") + lastRead;
    return tooltip + QLatin1Char('\n') + text("notif_left") +
           (timeUnlimited ? text("time_unlimited") : Formatters::minutesLeft(timeLeft)) +
           QLatin1Char('\n') + text("notif_data") + Formatters::bytes(dataUsed);
}

void DesktopStatus::_update() {
    if (!_controller || !_countdown)
        return;
    const std::optional<SessionSnapshot> live = _countdown->live();
    const bool connected = live && live->connected;
    // While the router is away the reading stands as it was: its figures, not a countdown.
    const bool lastKnown = connected && _countdown->standing();
    const std::optional<Duration> left = _countdown->timeLeft();
    // live is dereferenced only behind connected, which is true only when a reading exists.
    const bool unlimited = connected && live->timeUnlimited();
    const std::optional<double> percent = _countdown->usagePercent();
    const std::optional<qint64> data = connected ? dataUsed(*live) : std::nullopt;
    const State state = stateFor(connected, left, lastKnown);
    const std::optional<QDateTime>& readAt = _controller->monitor()->lastReadAt();
    const QString lastRead = lastKnown && readAt ? Formatters::timeOfDay(*readAt) : QString();
    const QString language = _controller->settings()->locale();

    // The signals go out one by one, so a slot of stateChanged still reads the previous tooltip();
    // tooltipChanged, sent last, brings the new one.
    assign(_state, state, this, &DesktopStatus::stateChanged);
    assign(_timeLeftText,
           unlimited ? AppLocalizations::translate(language, QStringLiteral("time_unlimited"))
                     : Formatters::clock(left),
           this, &DesktopStatus::timeLeftTextChanged);
    // Only the fraction is limited: 45 percent gives 0.45, 130 gives 1.0, and an absent share
    // gives 0.0, while the text is made from the unlimited value.
    const double fraction = std::clamp(percent.value_or(0.0) / 100.0, 0.0, 1.0);
    const QString percentText = Formatters::percent(percent);
    // Text and fraction share one signal, so it has to go out when either changes, even if the
    // text stays the same.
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
