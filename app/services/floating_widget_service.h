#pragma once

#include <QCoroTask>

// Whether the floating statistics window may be drawn above other applications. A
// desktop needs no right for an always-on-top window of its own: the check answers true,
// and there is nothing to ask for.
class FloatingWidgetService {
public:
    static FloatingWidgetService& instance();

    QCoro::Task<bool> checkOverlayPermission();

private:
    FloatingWidgetService() = default;
};
