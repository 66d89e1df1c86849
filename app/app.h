#pragma once

#include "data/models/zone_config.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QString>

#include <memory>

class HotspotLogin;
class HotspotRepository;
class HotspotStatusParser;
class NotificationService;
class QNetworkAccessManager;
class QQmlEngine;
class QQuickView;
class RouterosApiClient;
class SessionController;
class SessionHistory;
class StorageService;
class HotspotWifiService;

// What start-up may be given instead of the installation's own zone and settings store
// (the end-to-end tests and the screenshot tool point the program at the local simulator).
struct BootstrapOptions {
    ZoneConfig zone = ZoneConfig::instance();
    // The settings store to open; none means the application's own.
    std::unique_ptr<QSettings> settings;
    // The session history's file; empty means the user's own (HistoryStore::defaultPath).
    QString historyPath;
};

// The services built once at start-up, and the holder at the top of the interface that
// owns the one SessionController. The controller is created the first time the interface
// asks for it; the holder disposes of it when the holder goes.
class ControllerHolder : public QObject {
    Q_OBJECT

public:
    ~ControllerHolder() override;

    // The one controller; created on the first call, with the Wi-Fi service (15 s).
    SessionController* controller();

    HotspotRepository* repository() const { return _repository.get(); }
    // The shared services, for the controller's composition and for tests that shorten their
    // time limits.
    RouterosApiClient* apiClient() const { return _apiClient.get(); }
    HotspotStatusParser* statusParser() const { return _statusParser.get(); }
    HotspotLogin* hotspotLogin() const { return _login.get(); }
    // Created with the controller; null before.
    HotspotWifiService* wifi() const { return _wifi.get(); }
    const ZoneConfig& zone() const { return _zone; }
    NotificationService* notifications() const { return _notifications.get(); }
    StorageService* storage() const { return _storage.get(); }
    // The session history, fed by the controller's readings.
    SessionHistory* history() const { return _history.get(); }

private:
    friend QCoro::Task<ControllerHolder*> bootstrap(QObject* owner, BootstrapOptions options);
    explicit ControllerHolder(QObject* owner);
    void _followReadings();

    ZoneConfig _zone;
    std::unique_ptr<StorageService> _storage;
    std::unique_ptr<NotificationService> _notifications;
    QNetworkAccessManager* _http = nullptr;
    std::unique_ptr<HotspotStatusParser> _statusParser;
    std::unique_ptr<RouterosApiClient> _apiClient;
    std::unique_ptr<HotspotLogin> _login;
    std::unique_ptr<HotspotRepository> _repository;
    std::unique_ptr<HotspotWifiService> _wifi;
    std::unique_ptr<SessionHistory> _history;
    QPointer<SessionController> _controller;
};

// Builds every long-lived service once, in order: the settings store (the only wait), the
// notification service, one HTTP client, the status page reader, the RouterOS API client,
// the login service and the repository; returns the holder, owned by owner.
// Pass a named BootstrapOptions (moved in), not a temporary: GCC 12 puts a temporary
// argument of a coroutine into the frame without its move constructor, so the temporary and
// the frame both release the zone's texts (freed twice, the program aborts at exit).
QCoro::Task<ControllerHolder*> bootstrap(QObject* owner, BootstrapOptions options);

// Sets up the view's engine (style, import path, toolkit locale that follows the
// controller's language), puts the program on the desktop (DesktopShell: notification-area
// icon, system notifications, what closing the view does) and loads the root VorlaWifiApp
// into it. False when the root
// could not be loaded.
bool attachRoot(QQuickView& view, ControllerHolder* holder);

// The locale handed to the toolkit for an application language: English for Malagasy,
// which the toolkit has no texts for; any other code unchanged.
QString toolkitLocaleFor(const QString& languageCode);
