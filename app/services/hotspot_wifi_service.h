#pragma once

#include "data/models/saved_network.h"

#include <QLatin1String>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// Why an attempt to join the zone's Wi-Fi ended without a zone network: catalog keys,
// which the session controller translates. Every implementation gives these same keys.
namespace WifiResult {
// No network of the list could be joined.
inline constexpr QLatin1String connectFailed{"wifi_connect_failed"};
// The scan shows none of the zone's networks in range.
inline constexpr QLatin1String notInRange{"wifi_not_in_range"};
// The system refuses Wi-Fi details to the application for want of location access.
inline constexpr QLatin1String locationDenied{"wifi_location_denied"};
// cancel() ended the attempt; there is nothing to tell the user.
inline constexpr QLatin1String cancelled{"wifi_cancelled"};
// The system refused the application the right to manage Wi-Fi (polkit on Linux).
inline constexpr QLatin1String permissionDenied{"wifi_permission"};
// The zone network's access point refused the passphrase.
inline constexpr QLatin1String wrongPassphrase{"wifi_wrong_passphrase"};
// The Wi-Fi radio is switched off.
inline constexpr QLatin1String disabled{"wifi_disabled"};
} // namespace WifiResult

// The Wi-Fi side of the session controller: puts the computer on one of the zone's
// networks and tells which network it is on. No operation fails; results are values.
class HotspotWifiService {
public:
    virtual ~HotspotWifiService() = default;

    // Absent when the computer is (or was put) on a zone network, or when nothing could
    // be done (no wireless adapter, the tools unusable); otherwise one of the WifiResult keys.
    virtual QCoro::Task<std::optional<QString>> ensureConnected(QList<SavedNetwork> networks) = 0;
    // ensureConnected with its result dropped.
    virtual QCoro::Task<> revalidate(QList<SavedNetwork> networks) = 0;
    // The SSID of the current wireless connection, or absent.
    virtual QCoro::Task<std::optional<QString>> currentSsid() = 0;
    // Ends every attempt under way at its next step, with WifiResult::cancelled; attempts
    // started afterwards run normally.
    virtual void cancel() = 0;
    // A translation key that says why Wi-Fi cannot be managed on this computer (the user
    // joins the zone's network by other means), or absent when it can.
    virtual std::optional<QString> unavailableReason() const { return std::nullopt; }

    // Told true when an attempt starts joining a zone network that is in range (the
    // computer was on none of them), false when that join is over; an attempt that finds
    // the computer on one tells nothing. An attempt keeps the one set when it started.
    std::function<void(bool joining)> onJoining;
};

// Tells an onJoining of a join for as long as it lives.
class JoiningReport {
public:
    explicit JoiningReport(std::function<void(bool)> observer) : _observer(std::move(observer)) {
        if (_observer)
            _observer(true);
    }
    ~JoiningReport() {
        if (_observer)
            _observer(false);
    }
    JoiningReport(const JoiningReport&) = delete;
    JoiningReport& operator=(const JoiningReport&) = delete;

private:
    std::function<void(bool)> _observer;
};
