#pragma once

#include "views/controller_view.h"

#include <QCoroQmlTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// What the settings screen shows besides the controller's own fields: the API endpoint
// of the zone card, the fixed language table, and the floating widget's overlay right.
class SettingsView : public ControllerView {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString apiEndpoint READ apiEndpoint NOTIFY apiEndpointChanged)
    // The languages in the order fr, en, mg, and their names, the same in every language.
    Q_PROPERTY(QStringList languageCodes READ languageCodes CONSTANT)
    Q_PROPERTY(QStringList languageLabels READ languageLabels CONSTANT)
    // The start at sign-in as the system has it (read when the screen opens, and after
    // each change), not a setting of the program's own.
    Q_PROPERTY(bool startAtSignIn READ startAtSignIn NOTIFY startAtSignInChanged)
    // "Rester connecté": a dropped session is logged in again.
    Q_PROPERTY(bool stayConnected READ stayConnected NOTIFY stayConnectedChanged)

public:
    explicit SettingsView(QObject* parent = nullptr);

    QString apiEndpoint() const { return _apiEndpoint; }
    static QStringList languageCodes();
    static QStringList languageLabels();

    // The gateway's host, ":" and the API port. A gateway written with a port of its own
    // (the hotspot pages' port) shows its host only: the API listens on apiPort there.
    static QString apiEndpoint(const QString& gatewayIp, const QString& apiPort);

    bool startAtSignIn() const { return _startAtSignIn; }
    // Writes or removes the system's entry; false (the switch as it was) when refused.
    Q_INVOKABLE bool setStartAtSignIn(bool enabled);
    bool stayConnected() const { return _stayConnected; }
    Q_INVOKABLE void setStayConnected(bool enabled);

    // Whether a floating window may be drawn above other applications (a bool).
    Q_INVOKABLE QCoro::QmlTask checkOverlayPermissionAsync();

signals:
    void apiEndpointChanged();
    void startAtSignInChanged();
    void stayConnectedChanged();

private:
    void _follow(SessionController* controller) override;
    void _update() override;

    QString _apiEndpoint;
    bool _startAtSignIn = false;
    bool _stayConnected = true;
};
