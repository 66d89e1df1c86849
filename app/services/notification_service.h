#pragma once

#include "services/alert_sink.h"

#include <QObject>
#include <QPointer>

#include <functional>

// A way of showing an alert outside the window (a system notification). It calls
// unavailable(), at once or later, when the desktop could not show it.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    virtual void present(const QString& title, const QString& body,
                         std::function<void()> unavailable) = 0;
};

// Receives the threshold alerts and shows them as system notifications through the
// presenter the desktop gives it; an alert the desktop cannot show reaches the window as
// inAppAlert. The bodies name the voucher: they are shown, never logged.
class NotificationService : public QObject, public AlertSink {
    Q_OBJECT

public:
    explicit NotificationService(QObject* parent = nullptr);

    void showAlert(const QString& title, const QString& body) override;

    // Not owned; none (the default) sends every alert to the window.
    void setPresenter(AlertPresenter* presenter) { _presenter = presenter; }

signals:
    void inAppAlert(const QString& title, const QString& body);

private:
    AlertPresenter* _presenter = nullptr;
};
