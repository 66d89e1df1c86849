#pragma once

#include "services/method_channel.h"

#include <QCoroTask>

// Asks native code whether a floating statistics window may be drawn above other
// applications. The desktop host registers no handler, so the check answers false.
class FloatingWidgetService {
public:
    static FloatingWidgetService& instance();

    QCoro::Task<bool> checkOverlayPermission();
    QCoro::Task<> requestOverlayPermission();

private:
    FloatingWidgetService() : _channel(QStringLiteral("vorla_wifi/floating_widget")) {}
    MethodChannel _channel;
};
