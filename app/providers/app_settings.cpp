/*
 * Loads the stored settings into bindable properties at construction and derives the router API's
 * target from the zone. Each setter waits for the storage call before it assigns its property, and
 * that assignment sends the change signal. The Async methods start the same coroutines and give
 * them to QML as tasks.
 */
#include "providers/app_settings.h"

#include "core/localization/app_localizations.h"
#include "core/utils/log.h"
#include "data/sources/routeros_api_client.h"
#include "providers/qml_command.h"
#include "services/storage_service.h"

#include <QPointer>

AppSettings::AppSettings(StorageService* storage, RouterosApiClient* apiClient, ZoneConfig zone,
                         QObject* parent)
    : QObject(parent), _zone(std::move(zone)), _storage(storage), _apiClient(apiClient) {
    // A port text such as "70000" yields no number: the refusal is flagged for the screen and
    // logged, and apiTarget() then uses 8728.
    const std::optional<quint16> port = ZoneConfig::apiPortNumber(_zone.apiPort);
    _apiPortRefused = !port;
    if (!port)
        qCWarning(lcSession).noquote() << "SessionController.syncApiConfig error: apiPort \"" +
                                              _zone.apiPort +
                                              "\" is not a port from 1 to 65535; 8728 used";
    _apiPortNumber = port.value_or(RouterosTarget::defaultPort);
    _locale = _storage->locale();
    _pinnedNotification = _storage->pinnedNotification();
    _floatingWidget = _storage->floatingWidget();
    _secretsInKeychain = _storage->secretsInKeychain();
    // The callback stays with the storage, which may outlive this object; the QPointer turns a
    // late call into nothing.
    _storage->onSecretsInKeychainChanged = [self = QPointer<AppSettings>(this), storage] {
        if (self)
            self->_secretsInKeychain = storage->secretsInKeychain();
    };
}

RouterosTarget AppSettings::apiTarget() const {
    return {.host = RouterosTarget::hostOf(_zone.gatewayIp),
            .port = _apiPortNumber,
            .user = _zone.apiUser,
            .password = _zone.apiPassword};
}

QString AppSettings::text(const QString& key) const {
    return AppLocalizations::translate(_locale, key);
}

// The code is taken by value because it is read again after the wait, when a caller's reference
// could be gone.
QCoro::Task<> AppSettings::setLocale(QString code) {
    co_await _storage->saveLocale(code);
    _locale = code;
}

QCoro::Task<> AppSettings::setPinnedNotification(bool value) {
    co_await _storage->savePinnedNotification(value);
    _pinnedNotification = value;
}

QCoro::Task<> AppSettings::setFloatingWidget(bool value) {
    co_await _storage->saveFloatingWidget(value);
    _floatingWidget = value;
}

QCoro::Task<CommandResult> AppSettings::testApiConnection() {
    // The message is looked up after the wait, so it is in the language in force when the test
    // ends.
    const ApiTestResult result = co_await _apiClient->testConnection(apiTarget());
    co_return CommandResult{
        .success = result.ok, .message = result.text.in(_locale), .key = result.text.key};
}

QCoro::QmlTask AppSettings::setLocaleAsync(const QString& code) {
    return setLocale(code);
}

QCoro::QmlTask AppSettings::setPinnedNotificationAsync(bool value) {
    return setPinnedNotification(value);
}

QCoro::QmlTask AppSettings::setFloatingWidgetAsync(bool value) {
    return setFloatingWidget(value);
}

QCoro::QmlTask AppSettings::testApiConnectionAsync() {
    // The setters carry no result and convert directly; this one passes through forQml so that QML
    // receives the CommandResult in a QVariant.
    return forQml(testApiConnection());
}
