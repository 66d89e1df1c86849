#pragma once

#include "data/models/zone_config.h"
#include "data/repositories/hotspot_repository.h"
#include "data/sources/hotspot_login.h"
#include "data/sources/hotspot_status_parser.h"
#include "data/sources/routeros_api_client.h"
#include "providers/session_controller.h"
#include "services/alert_sink.h"
#include "services/storage_service.h"
#include "services/windows_wifi_service.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

using namespace std::chrono_literals;

// Keeps every alert the refresh cycle raises, in order.
class RecordingAlerts : public AlertSink {
public:
    void showAlert(const QString& title, const QString& body) override {
        titles.append(title);
        bodies.append(body);
    }
    QStringList titles;
    QStringList bodies;
};

// The real services the application composes at start, with their time limits shortened
// and the settings in a temporary file.
struct ControllerStack {
    explicit ControllerStack(ZoneConfig zone, const QString& settingsPath = QString(),
                             std::shared_ptr<ProcessRunner> runner = {})
        : wifi(300ms, std::move(runner)) {
        status.requestTimeout = 2s;
        login.requestTimeout = 2s;
        login.verifyPause = 1ms;
        api.connectTimeout = 2s;
        api.readTimeout = 2s;
        api.settlePause = 1ms;
        api.probeTimeout = 1s;
        wifi.pollInterval = 10ms;
        wifi.processTimeout = 5s;
        const QString path =
            settingsPath.isEmpty() ? dir.filePath(QStringLiteral("settings.ini")) : settingsPath;
        storage = QCoro::waitFor(
            StorageService::init(std::make_unique<QSettings>(path, QSettings::IniFormat)));
        controller = std::make_unique<SessionController>(&alerts, &repository, &login, &api,
                                                         storage.get(), &wifi, std::move(zone));
    }

    QTemporaryDir dir;
    QNetworkAccessManager nam;
    HotspotStatusParser status{&nam};
    HotspotLogin login{&nam, &status};
    RouterosApiClient api;
    HotspotRepository repository{&api, &status};
    RecordingAlerts alerts;
    WindowsWifiService wifi;
    std::unique_ptr<StorageService> storage;
    std::unique_ptr<SessionController> controller;
};

// The built-in zone pointed at a local gateway, with no Wi-Fi networks and no API account
// unless a test sets them.
inline ZoneConfig localZone(const QString& gateway) {
    ZoneConfig zone = ZoneConfig::shipped();
    zone.gatewayIp = gateway;
    zone.networks.clear();
    zone.apiPassword.clear();
    return zone;
}
