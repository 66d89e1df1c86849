#pragma once

#include <QString>

// Where the refresh cycle hands its threshold alerts. The notification service is the
// one implementation today; a visible form of the alerts can be added behind it.
class AlertSink {
public:
    virtual ~AlertSink() = default;
    // Completes at once; never fails and never delays the caller.
    virtual void showAlert(const QString& title, const QString& body) = 0;
};
