#include "providers/session_controller.h"

SessionController::SessionController(AlertSink* notifications, HotspotRepository* repository,
                                     HotspotLogin* hotspotLogin, RouterosApiClient* apiClient,
                                     StorageService* storage, HotspotWifiService* wifi,
                                     ZoneConfig zone, QObject* parent)
    : QObject(parent), _settings(storage, apiClient, std::move(zone)), _wifiStep(&_settings, wifi),
      _alerts(notifications, &_settings), _monitor(&_settings, repository, &_wifiStep, &_alerts),
      _account(&_settings, hotspotLogin, storage, &_wifiStep, &_monitor) {
    _wifiStep.setMonitor(&_monitor);
    _monitor.setAccount(&_account);
}

SessionController::~SessionController() {
    _monitor.stopPolling();
}

void SessionController::dispose() {
    _monitor.stopPolling();
    for (QObject* part :
         std::initializer_list<QObject*>{&_settings, &_wifiStep, &_alerts, &_monitor, &_account})
        part->blockSignals(true);
    blockSignals(true);
}
