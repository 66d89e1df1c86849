/*
 * Turns readings of the session into one-off alerts handed to an AlertSink. check() holds each
 * reading against the time and usage thresholds, while sessionRanOut() covers an end that no
 * reading caught. Both share _alerted100, so whichever comes first silences the other until
 * check() finds no connected session.
 */
#include "providers/session_alerts.h"

#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "providers/app_settings.h"
#include "services/alert_sink.h"

namespace {
QString userSuffix(const SessionSnapshot& snapshot) {
    return snapshot.user && !snapshot.user->isEmpty() ? QStringLiteral(" — ") + *snapshot.user
                                                      : QString();
}
} // namespace

SessionAlerts::SessionAlerts(AlertSink* sink, AppSettings* settings, QObject* parent)
    : QObject(parent), _sink(sink), _settings(settings) {}

void SessionAlerts::check(const std::optional<SessionSnapshot>& snapshot) {
    if (!snapshot || !snapshot->connected) {
        _alerted50 = _alerted100 = _alertedExpiry = false;
        return;
    }
    const std::optional<Duration> left = snapshot->effectiveTimeLeft(Clock::now());
    const std::optional<double> percent = snapshot->usagePercent();
    const QString suffix = userSuffix(*snapshot);

    // More time left than the window lets the alert come again; an unknown time left keeps the
    // flag as it is.
    if (left && *left > expiryWindow)
        _alertedExpiry = false;
    if (!_alertedExpiry && left && *left > Duration::zero() && *left <= expiryWindow) {
        _alertedExpiry = true;
        _sink->showAlert(_text("alert_expiry_title"),
                         _text("alert_expiry_body") + Formatters::clock(left));
    }
    // A connected reading without a share neither raises nor re-arms the two usage alerts.
    if (!percent)
        return;
    // A first reading already past both shares raises both alerts, this one first.
    if (!_alerted50 && *percent >= halfShare) {
        _alerted50 = true;
        _sink->showAlert(_text("alert_50_title"),
                         _text("alert_50_body") + Formatters::clock(left) + suffix);
    }
    if (!_alerted100 && *percent >= usedUpShare) {
        _alerted100 = true;
        _sink->showAlert(_text("alert_100_title"), _text("alert_100_body") + suffix);
    }
}

void SessionAlerts::sessionRanOut(const SessionSnapshot& last) {
    if (_alerted100)
        return;
    _alerted100 = true;
    _sink->showAlert(_text("alert_100_title"), _text("alert_100_body") + userSuffix(last));
}

QString SessionAlerts::_text(const char* key) const {
    return _settings->text(key);
}
