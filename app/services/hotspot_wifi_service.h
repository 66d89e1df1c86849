#pragma once

#include "data/models/saved_network.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The Wi-Fi side of the session controller: puts the computer on one of the zone's
// networks and tells which network it is on. No operation fails; results are values.
class HotspotWifiService {
public:
    virtual ~HotspotWifiService() = default;

    // Absent when the computer is (or was put) on a zone network, or when nothing could
    // be done; "wifi_connect_failed" when no network of the list could be joined.
    virtual QCoro::Task<std::optional<QString>> ensureConnected(QList<SavedNetwork> networks) = 0;
    // ensureConnected with its result dropped.
    virtual QCoro::Task<> revalidate(QList<SavedNetwork> networks) = 0;
    // The SSID of the current wireless connection, or absent.
    virtual QCoro::Task<std::optional<QString>> currentSsid() = 0;
};
