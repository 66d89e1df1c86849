#pragma once

#include "data/models/zone_config.h"
#include "providers/app_settings.h"
#include "providers/session_account.h"
#include "providers/session_alerts.h"
#include "providers/session_monitor.h"
#include "providers/wifi_step.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class AlertSink;
class HotspotLogin;
class HotspotRepository;
class HotspotWifiService;
class RouterosApiClient;
class StorageService;

// The session's state and commands, one object per concern: the settings (language,
// switches, the zone), the Wi-Fi step, the session as read from the router, its alerts and
// the account it is logged in with. It composes them over the services it is given and
// owns them; the screens reach each part by itself.
class SessionController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(AppSettings* settings READ settings CONSTANT)
    Q_PROPERTY(WifiStep* wifiStep READ wifiStep CONSTANT)
    Q_PROPERTY(SessionMonitor* monitor READ monitor CONSTANT)
    Q_PROPERTY(SessionAccount* account READ account CONSTANT)

public:
    // QML's SessionController: the one of the composition provided to the engine.
    static SessionController* create(QQmlEngine* engine, QJSEngine*);

    SessionController(AlertSink* notifications, HotspotRepository* repository,
                      HotspotLogin* hotspotLogin, RouterosApiClient* apiClient,
                      StorageService* storage, HotspotWifiService* wifi,
                      ZoneConfig zone = ZoneConfig::instance(), QObject* parent = nullptr);
    ~SessionController() override;

    AppSettings* settings() { return &_settings; }
    WifiStep* wifiStep() { return &_wifiStep; }
    SessionMonitor* monitor() { return &_monitor; }
    SessionAccount* account() { return &_account; }
    const AppSettings* settings() const { return &_settings; }
    const WifiStep* wifiStep() const { return &_wifiStep; }
    const SessionMonitor* monitor() const { return &_monitor; }
    const SessionAccount* account() const { return &_account; }
    SessionAlerts* alerts() { return &_alerts; }

    // The engine's QML reaches this composition and its parts as singletons (their
    // create() finds it on the engine); the composition keeps ownership.
    void provideTo(QQmlEngine* engine);
    static SessionController* providedTo(QQmlEngine* engine);

    // The program ends: no more readings, and nothing more is told.
    void dispose();

private:
    AppSettings _settings;
    WifiStep _wifiStep;
    SessionAlerts _alerts;
    SessionMonitor _monitor;
    SessionAccount _account;
};
