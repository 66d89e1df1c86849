#include "services/notification_service.h"

void NotificationService::showAlert(const QString& title, const QString& body) {
    // No pinned notification exists on the desktop: the alert has no visible form.
    Q_UNUSED(title);
    Q_UNUSED(body);
}
