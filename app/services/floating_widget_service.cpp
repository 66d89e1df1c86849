#include "services/floating_widget_service.h"

#include "core/utils/log.h"

FloatingWidgetService& FloatingWidgetService::instance() {
    static FloatingWidgetService _instance;
    return _instance;
}

QCoro::Task<bool> FloatingWidgetService::checkOverlayPermission() {
    const auto reply = _channel.invokeMethod(QStringLiteral("checkOverlayPermission"));
    if (!reply.value) {
        qCDebug(lcVorla).noquote()
            << "FloatingWidgetService.checkOverlayPermission error: " + reply.error;
        co_return false;
    }
    co_return reply.value->isValid() && reply.value->toBool();
}

QCoro::Task<> FloatingWidgetService::requestOverlayPermission() {
    const auto reply = _channel.invokeMethod(QStringLiteral("requestOverlayPermission"));
    if (!reply.value)
        qCDebug(lcVorla).noquote()
            << "FloatingWidgetService.requestOverlayPermission error: " + reply.error;
    co_return;
}
