#pragma once

#include "data/models/zone_config.h"
#include "data/sources/routeros_target.h"
#include "providers/command_result.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QObject>
#include <QProperty>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class RouterosApiClient;
class StorageService;

// The zone the installation is set up for, the user's three settings (language, pinned
// notification, floating widget) and the router's API as the zone names it; what the
// settings screen shows. Texts are looked up here, in the language in force.
class AppSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ZoneConfig zone READ zone CONSTANT)
    Q_PROPERTY(QString gatewayIp READ gatewayIp CONSTANT)
    Q_PROPERTY(QString apiUser READ apiUser CONSTANT)
    Q_PROPERTY(QString apiPort READ apiPort CONSTANT)
    // The zone's apiPort names no TCP port (1 to 65535): the API is reached on 8728 instead.
    Q_PROPERTY(bool apiPortRefused READ apiPortRefused CONSTANT)
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged BINDABLE bindableLocale)
    Q_PROPERTY(bool pinnedNotification READ pinnedNotification NOTIFY pinnedNotificationChanged
                   BINDABLE bindablePinnedNotification)
    Q_PROPERTY(bool floatingWidget READ floatingWidget NOTIFY floatingWidgetChanged BINDABLE
                   bindableFloatingWidget)
    // The codes and passwords are in the system's keychain; false: in the settings, no
    // keychain having answered.
    Q_PROPERTY(bool secretsInKeychain READ secretsInKeychain NOTIFY secretsInKeychainChanged
                   BINDABLE bindableSecretsInKeychain)

public:
    // QML's AppSettings: the one of the composition provided to the engine.
    static AppSettings* create(QQmlEngine* engine, QJSEngine*);

    // Reads the stored settings at once, so that the first screen is in the stored language.
    AppSettings(StorageService* storage, RouterosApiClient* apiClient, ZoneConfig zone,
                QObject* parent = nullptr);

    const ZoneConfig& zone() const { return _zone; }
    QString gatewayIp() const { return _zone.gatewayIp; }
    QString apiUser() const { return _zone.apiUser; }
    QString apiPassword() const { return _zone.apiPassword; }
    QString apiPort() const { return _zone.apiPort; }
    bool apiPortRefused() const { return _apiPortRefused; }
    // The router's API as the zone names it, on the gateway's host.
    RouterosTarget apiTarget() const;

    QString locale() const { return _locale; }
    QBindable<QString> bindableLocale() { return &_locale; }
    bool pinnedNotification() const { return _pinnedNotification; }
    QBindable<bool> bindablePinnedNotification() { return &_pinnedNotification; }
    bool floatingWidget() const { return _floatingWidget; }
    QBindable<bool> bindableFloatingWidget() { return &_floatingWidget; }
    bool secretsInKeychain() const { return _secretsInKeychain; }
    QBindable<bool> bindableSecretsInKeychain() { return &_secretsInKeychain; }

    // Each setting is stored, then told.
    QCoro::Task<> setLocale(QString code);
    QCoro::Task<> setPinnedNotification(bool value);
    QCoro::Task<> setFloatingWidget(bool value);
    // Success when the router answered; the message (its name, or what failed) is in the
    // interface's language, the key the catalog's.
    QCoro::Task<CommandResult> testApiConnection();
    // The text of a key in the current language; a text that is no key passes unchanged.
    Q_INVOKABLE QString text(const QString& key) const;
    QString text(const char* key) const { return text(QString::fromLatin1(key)); }

    // The same commands for QML.
    Q_INVOKABLE QCoro::QmlTask setLocaleAsync(const QString& code);
    Q_INVOKABLE QCoro::QmlTask setPinnedNotificationAsync(bool value);
    Q_INVOKABLE QCoro::QmlTask setFloatingWidgetAsync(bool value);
    Q_INVOKABLE QCoro::QmlTask testApiConnectionAsync();

signals:
    void localeChanged();
    void pinnedNotificationChanged();
    void floatingWidgetChanged();
    void secretsInKeychainChanged();

private:
    ZoneConfig _zone;
    StorageService* _storage;
    RouterosApiClient* _apiClient;
    bool _apiPortRefused = false;
    quint16 _apiPortNumber = RouterosTarget::defaultPort;

    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(AppSettings, QString, _locale, QStringLiteral("fr"),
                                         &AppSettings::localeChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(AppSettings, bool, _pinnedNotification, true,
                                         &AppSettings::pinnedNotificationChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(AppSettings, bool, _floatingWidget, false,
                                         &AppSettings::floatingWidgetChanged)
    Q_OBJECT_BINDABLE_PROPERTY(AppSettings, bool, _secretsInKeychain,
                               &AppSettings::secretsInKeychainChanged)
};
