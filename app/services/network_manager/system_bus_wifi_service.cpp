#include "services/network_manager/system_bus_wifi_service.h"

#include "core/utils/log.h"

SystemBusWifiService::SystemBusWifiService(Duration connectTimeout, QDBusConnection bus)
    : _bus(bus), _networkManager(connectTimeout, bus) {}

SystemBusWifiService::~SystemBusWifiService() {
    *_gone = true;
}

HotspotWifiService* SystemBusWifiService::_choose(bool present) {
    HotspotWifiService* chosen = present ? static_cast<HotspotWifiService*>(&_networkManager)
                                         : static_cast<HotspotWifiService*>(&_unmanaged);
    if (chosen != _chosen && !present)
        qCWarning(lcWifi).noquote()
            << "SystemBusWifi.choose error: NetworkManager is not on the system bus; Wi-Fi is "
               "left to the user";
    _chosen = chosen;
    return chosen;
}

QCoro::Task<std::optional<QString>>
SystemBusWifiService::ensureConnected(QList<SavedNetwork> networks) {
    const std::shared_ptr<const bool> gone = _gone;
    const bool present = co_await NetworkManagerWifiService::isPresent(_bus, probeTimeout);
    if (*gone)
        co_return QString(WifiResult::cancelled);
    HotspotWifiService* chosen = _choose(present);
    chosen->onJoining = onJoining;
    // What the chosen service starts holds what it needs: this frame touches nothing more.
    co_return co_await chosen->ensureConnected(std::move(networks));
}

QCoro::Task<> SystemBusWifiService::revalidate(QList<SavedNetwork> networks) {
    co_await ensureConnected(std::move(networks));
}

QCoro::Task<std::optional<QString>> SystemBusWifiService::currentSsid() {
    const std::shared_ptr<const bool> gone = _gone;
    const bool present = co_await NetworkManagerWifiService::isPresent(_bus, probeTimeout);
    if (*gone)
        co_return std::nullopt;
    co_return co_await _choose(present)->currentSsid();
}

void SystemBusWifiService::cancel() {
    _networkManager.cancel();
}

std::optional<QString> SystemBusWifiService::unavailableReason() const {
    return _chosen ? _chosen->unavailableReason() : std::nullopt;
}
