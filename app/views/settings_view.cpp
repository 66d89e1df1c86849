#include "views/settings_view.h"

#include "data/repositories/hotspot_repository.h"
#include "services/floating_widget_service.h"

SettingsView::SettingsView(QObject* parent) : ControllerView(parent) {}

QString SettingsView::apiEndpoint() const {
    return _controller ? apiEndpoint(_controller->gatewayIp(), _controller->apiPort()) : QString();
}

QString SettingsView::apiEndpoint(const QString& gatewayIp, const QString& apiPort) {
    return HotspotRepository::apiHost(gatewayIp) + QLatin1Char(':') + apiPort;
}

QVariantList SettingsView::languages() {
    auto entry = [](const char* code, const char* label) {
        return QVariantMap{{QStringLiteral("code"), QString::fromLatin1(code)},
                           {QStringLiteral("label"), QString::fromUtf8(label)}};
    };
    return {entry("fr", "Français"), entry("en", "English"), entry("mg", "Malagasy")};
}

QCoro::QmlTask SettingsView::checkOverlayPermissionAsync() {
    return FloatingWidgetService::instance().checkOverlayPermission();
}
