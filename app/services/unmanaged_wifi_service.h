#pragma once

#include "services/hotspot_wifi_service.h"

// Stands in where this computer offers no way to manage Wi-Fi (no NetworkManager, no
// netsh): nothing is tried, the computer counts as connected however it got there, and
// unavailableReason says why Wi-Fi is left to the user.
class UnmanagedWifiService : public HotspotWifiService {
public:
    QCoro::Task<std::optional<QString>> ensureConnected(QList<SavedNetwork> networks) override;
    QCoro::Task<> revalidate(QList<SavedNetwork> networks) override;
    QCoro::Task<std::optional<QString>> currentSsid() override;
    void cancel() override {}
    std::optional<QString> unavailableReason() const override;
};
