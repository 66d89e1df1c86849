#pragma once

#include "services/alert_sink.h"

// Receives the threshold alerts. The desktop has no pinned notification of its own,
// so the alerts are only written to the debug log.
class NotificationService : public AlertSink {
public:
    void showAlert(const QString& title, const QString& body) override;
};
