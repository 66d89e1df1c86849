#include "views/settings_view.h"

#include "data/sources/routeros_target.h"
#include "providers/stay_online.h"
#include "services/autostart_service.h"
#include "services/floating_widget_service.h"

SettingsView::SettingsView(QObject* parent)
    : ControllerView(parent), _startAtSignIn(AutostartService().isEnabled()) {}

bool SettingsView::setStartAtSignIn(bool enabled) {
    AutostartService service;
    const bool done = service.setEnabled(enabled);
    _assign(_startAtSignIn, service.isEnabled(), &SettingsView::startAtSignInChanged);
    return done;
}

void SettingsView::_follow(SessionController*) {
    // The gateway and the API port are the zone's: nothing to follow.
}

void SettingsView::setStayConnected(bool enabled) {
    StayOnline* stayOnline = _controller ? _controller->findChild<StayOnline*>() : nullptr;
    if (!stayOnline)
        return;
    stayOnline->setEnabled(enabled);
    _update();
}

void SettingsView::_update() {
    const StayOnline* stayOnline = _controller ? _controller->findChild<StayOnline*>() : nullptr;
    _assign(_stayConnected, stayOnline ? stayOnline->enabled() : false,
            &SettingsView::stayConnectedChanged);
    _assign(_apiEndpoint,
            _controller ? apiEndpoint(_controller->settings()->gatewayIp(),
                                      _controller->settings()->apiPort())
                        : QString(),
            &SettingsView::apiEndpointChanged);
}

QString SettingsView::apiEndpoint(const QString& gatewayIp, const QString& apiPort) {
    return RouterosTarget::hostOf(gatewayIp) + QLatin1Char(':') + apiPort;
}

QStringList SettingsView::languageCodes() {
    return {QStringLiteral("fr"), QStringLiteral("en"), QStringLiteral("mg")};
}

QStringList SettingsView::languageLabels() {
    return {QString::fromUtf8("Français"), QStringLiteral("English"), QStringLiteral("Malagasy")};
}

QCoro::QmlTask SettingsView::checkOverlayPermissionAsync() {
    return FloatingWidgetService::instance().checkOverlayPermission();
}
