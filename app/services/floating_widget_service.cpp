/*
 * Answers the overlay permission check with true through one shared, stateless instance.
 */
#include "services/floating_widget_service.h"

FloatingWidgetService& FloatingWidgetService::instance() {
    static FloatingWidgetService _instance;
    return _instance;
}

QCoro::Task<bool> FloatingWidgetService::checkOverlayPermission() {
    co_return true;
}
