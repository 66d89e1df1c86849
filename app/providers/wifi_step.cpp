/*
 * Joins one of the zone's networks before a login and publishes to QML what is known of the Wi-Fi.
 * The network list is copied from the settings at construction; joining is handed to the Wi-Fi
 * service, whose optional key decides whether the session monitor then reads the session. Two
 * counters are kept apart: one for attempts started here, one for joins the service reports. The
 * monitor must be set before a join is asked for on a non-empty list.
 */
#include "providers/wifi_step.h"

#include "providers/app_settings.h"
#include "providers/change_batch.h"
#include "providers/qml_command.h"
#include "providers/session_monitor.h"
#include "services/hotspot_wifi_service.h"

#include <QPointer>

namespace {
// Ignores case and outer spaces, so " Zone-A " and "zone-a" count as one network.
bool sameSsid(const QString& a, const QString& b) {
    return a.trimmed().toLower() == b.trimmed().toLower();
}
} // namespace

WifiStep::WifiStep(AppSettings* settings, HotspotWifiService* wifi, QObject* parent)
    : QObject(parent), _settings(settings), _wifi(wifi), _networks(settings->zone().networks) {
    // Until a sync finds the computer on a zone network, the SSID shown is the one from the
    // settings.
    _currentSsid = settings->zone().ssid;
    _networkModel = new NetworkModel(_networks, this);
    // The service may call this after the step is destroyed, hence the QPointer. It holds a single
    // observer, so another WifiStep on the same service would replace this one.
    _wifi->onJoining = [self = QPointer<WifiStep>(this)](bool joining) {
        if (!self)
            return;
        // Joins can overlap, so they are counted: with two running, the end of the first leaves 1
        // and the flag stays true until the second ends.
        self->_wifiJoins += joining ? 1 : -1;
        self->_wifiJoining = self->_wifiJoins > 0;
    };
    _updateNotice();
    connect(settings, &AppSettings::localeChanged, this, &WifiStep::_updateNotice);
}

void WifiStep::_updateNotice() {
    const std::optional<QString> key = _wifi->unavailableReason();
    _wifiNotice = key ? std::optional<QString>(_settings->text(*key)) : std::nullopt;
}

// An invalid QVariant reaches QML as undefined, which is how "no notice" is told.
QVariant WifiStep::wifiNoticeVariant() const {
    const std::optional<QString> notice = _wifiNotice;
    return notice ? QVariant(*notice) : QVariant();
}

QCoro::Task<> WifiStep::syncCurrentSsid() {
    if (_networks.isEmpty())
        co_return;
    const std::optional<QString> ssid = co_await _wifi->currentSsid();
    // The service may only now know whether it can manage the Wi-Fi at all.
    _updateNotice();
    // Where Wi-Fi is left to the user nothing can be told of the network.
    if (_wifi->unavailableReason())
        co_return;
    const auto zoneNetwork = [this, &ssid] {
        for (const SavedNetwork& network : std::as_const(_networks))
            if (ssid && sameSsid(*ssid, network.ssid))
                return true;
        return false;
    };
    ChangeBatch batch;
    const bool onZone = zoneNetwork();
    // Off the zone the old SSID is kept and only the flag turns false; an absent SSID also counts
    // as off the zone.
    if (onZone)
        batch.set(_currentSsid, *ssid);
    batch.set(_onZoneNetwork, onZone);
}

QCoro::Task<CommandResult> WifiStep::ensureWifiConnected() {
    if (_networks.isEmpty())
        co_return CommandResult{.success = true};
    ++_wifiAttempts;
    const std::optional<QString> key = co_await _wifi->ensureConnected(_networks);
    --_wifiAttempts;
    _updateNotice();
    // A cancelled attempt returns its key without a message and without reading the session.
    if (key && *key == WifiResult::cancelled)
        co_return CommandResult{.key = *key};
    // Without location access nothing can be said about the Wi-Fi; the computer may well be
    // on the zone already, so the session is still read.
    if (key && *key != WifiResult::locationDenied)
        co_return CommandResult{.message = _settings->text(*key), .key = *key};
    co_await _monitor->refresh();
    if (key)
        co_return CommandResult{.message = _settings->text(*key), .key = *key};
    co_return CommandResult{.success = true};
}

QCoro::Task<> WifiStep::revalidate() {
    if (_networks.isEmpty())
        co_return;
    // Counted like a join, so isJoiningWifi() is true while this runs too.
    ++_wifiAttempts;
    co_await _wifi->revalidate(_networks);
    --_wifiAttempts;
}

void WifiStep::cancelWifiConnect() {
    _wifi->cancel();
}

QCoro::QmlTask WifiStep::ensureWifiConnectedAsync() {
    return forQml(ensureWifiConnected());
}
