#include "services/notification_service.h"

NotificationService::NotificationService(QObject* parent) : QObject(parent) {}

void NotificationService::showAlert(const QString& title, const QString& body) {
    if (!_presenter) {
        emit inAppAlert(title, body);
        return;
    }
    QPointer<NotificationService> self(this);
    _presenter->present(title, body, [self, title, body] {
        if (self)
            emit self->inAppAlert(title, body);
    });
}
