#pragma once

#include "data/models/saved_network.h"
#include "providers/command_result.h"
#include "providers/network_model.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QObject>
#include <QProperty>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;
class AppSettings;
class HotspotWifiService;
class SessionMonitor;

// The Wi-Fi step before a login: joins one of the zone's networks, tells whether the
// computer is on one and which, and why Wi-Fi is left to the user where it is.
class WifiStep : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(
        QString currentSsid READ currentSsid NOTIFY currentSsidChanged BINDABLE bindableCurrentSsid)
    Q_PROPERTY(NetworkModel* networks READ networkModel CONSTANT)
    Q_PROPERTY(int networkCount READ networkCount CONSTANT)
    // Why Wi-Fi is left to the user on this computer (translated), or undefined.
    Q_PROPERTY(QVariant wifiNotice READ wifiNoticeVariant NOTIFY wifiNoticeChanged)
    // A zone network is being joined (the computer was on none): the wait worth showing.
    Q_PROPERTY(bool wifiJoining READ wifiJoining NOTIFY wifiJoiningChanged)
    // The last look found the computer on a zone network (or could not tell); false when it
    // is on another network or none, so that currentSsid is only the one it was last on.
    Q_PROPERTY(bool onZoneNetwork READ onZoneNetwork NOTIFY onZoneNetworkChanged BINDABLE
                   bindableOnZoneNetwork)

public:
    // QML's WifiStep: the one of the composition provided to the engine.
    static WifiStep* create(QQmlEngine* engine, QJSEngine*);

    WifiStep(AppSettings* settings, HotspotWifiService* wifi, QObject* parent = nullptr);

    // The session read at the end of an attempt.
    void setMonitor(SessionMonitor* monitor) { _monitor = monitor; }

    QString currentSsid() const { return _currentSsid; }
    QBindable<QString> bindableCurrentSsid() { return &_currentSsid; }
    const QList<SavedNetwork>& networks() const { return _networks; }
    NetworkModel* networkModel() const { return _networkModel; }
    int networkCount() const { return int(_networks.size()); }
    std::optional<QString> wifiNotice() const { return _wifiNotice; }
    bool wifiJoining() const { return _wifiJoining; }
    bool onZoneNetwork() const { return _onZoneNetwork; }
    QBindable<bool> bindableOnZoneNetwork() { return &_onZoneNetwork; }
    // A Wi-Fi attempt of this step is under way.
    bool isJoiningWifi() const { return _wifiAttempts > 0; }

    // Success when the Wi-Fi step may go on; a failure carries the Wi-Fi service's key
    // (WifiResult), translated, except for a cancelled attempt, which has nothing to show.
    QCoro::Task<CommandResult> ensureWifiConnected();
    // Ends the Wi-Fi attempt under way (ensureWifiConnected then yields "wifi_cancelled").
    Q_INVOKABLE void cancelWifiConnect();
    // After a login: the Wi-Fi service makes sure the computer stays on the zone.
    QCoro::Task<> revalidate();
    // Reads which network the computer is on.
    QCoro::Task<> syncCurrentSsid();

    Q_INVOKABLE QCoro::QmlTask ensureWifiConnectedAsync();

signals:
    void currentSsidChanged();
    void wifiNoticeChanged();
    void wifiJoiningChanged();
    void onZoneNetworkChanged();

private:
    QVariant wifiNoticeVariant() const;
    void _updateNotice();

    AppSettings* _settings;
    HotspotWifiService* _wifi;
    SessionMonitor* _monitor = nullptr;
    QList<SavedNetwork> _networks;
    NetworkModel* _networkModel = nullptr;
    int _wifiAttempts = 0;
    int _wifiJoins = 0;

    Q_OBJECT_BINDABLE_PROPERTY(WifiStep, QString, _currentSsid, &WifiStep::currentSsidChanged)
    Q_OBJECT_BINDABLE_PROPERTY(WifiStep, std::optional<QString>, _wifiNotice,
                               &WifiStep::wifiNoticeChanged)
    Q_OBJECT_BINDABLE_PROPERTY(WifiStep, bool, _wifiJoining, &WifiStep::wifiJoiningChanged)
    Q_OBJECT_BINDABLE_PROPERTY_WITH_ARGS(WifiStep, bool, _onZoneNetwork, true,
                                         &WifiStep::onZoneNetworkChanged)
};
