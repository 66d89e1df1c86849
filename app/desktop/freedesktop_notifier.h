#pragma once

#include "services/notification_service.h"

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

// Shows a notification through the desktop's notification daemon (the freedesktop
// org.freedesktop.Notifications service on the session bus), with one action that opens
// the program's window.
class FreedesktopNotifier : public QObject, public AlertPresenter {
    Q_OBJECT

public:
    explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);

    // Sends the notification; unavailable() runs when no daemon took it. Completes at once.
    void present(const QString& title, const QString& body,
                 std::function<void()> unavailable) override;

    // What the notifications carry besides their texts.
    QString appName = QStringLiteral("Vorla Wifi");
    QString appIcon;    // an icon name or the path of an image
    QString actionText; // the label of the action that opens the window
    // How long the daemon may take to answer (ms).
    int callTimeoutMs = 5000;

    // The daemon's ids of the notifications shown and not closed yet.
    QList<uint> shownIds() const { return _shown.values(); }

signals:
    // The user chose the notification or its action.
    void openRequested();

private slots:
    void _actionInvoked(uint id, const QString& actionKey);
    void _closed(uint id, uint reason);

private:
    QDBusConnection _bus;
    QSet<uint> _shown;
};
