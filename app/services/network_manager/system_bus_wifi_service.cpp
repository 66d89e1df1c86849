#include "services/network_manager/system_bus_wifi_service.h"

#include "core/utils/log.h"

SystemBusWifiService::SystemBusWifiService(Duration connectTimeout, QDBusConnection bus)
    : _bus(bus), _networkManager(connectTimeout, bus) {}

QCoro::Task<HotspotWifiService*> SystemBusWifiService::_choose() {
    const bool present = co_await NetworkManagerWifiService::isPresent(_bus, probeTimeout);
    HotspotWifiService* chosen = present ? static_cast<HotspotWifiService*>(&_networkManager)
                                         : static_cast<HotspotWifiService*>(&_unmanaged);
    if (chosen != _chosen && !present)
        qCDebug(lcVorla).noquote()
            << "SystemBusWifi.choose error: NetworkManager is not on the system bus; Wi-Fi is "
               "left to the user";
    _chosen = chosen;
    co_return chosen;
}

QCoro::Task<std::optional<QString>>
SystemBusWifiService::ensureConnected(QList<SavedNetwork> networks) {
    HotspotWifiService* service = co_await _choose();
    co_return co_await service->ensureConnected(std::move(networks));
}

QCoro::Task<> SystemBusWifiService::revalidate(QList<SavedNetwork> networks) {
    co_await ensureConnected(std::move(networks));
}

QCoro::Task<std::optional<QString>> SystemBusWifiService::currentSsid() {
    HotspotWifiService* service = co_await _choose();
    co_return co_await service->currentSsid();
}

void SystemBusWifiService::cancel() {
    _networkManager.cancel();
}

std::optional<QString> SystemBusWifiService::unavailableReason() const {
    return _chosen ? _chosen->unavailableReason() : std::nullopt;
}
