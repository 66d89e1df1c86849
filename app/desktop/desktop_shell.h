#pragma once

#include "desktop/desktop_status.h"
#include "desktop/tray_icon.h"
#include "services/notification_service.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <functional>

class FreedesktopNotifier;
class QJSEngine;
class QQmlEngine;
class SessionController;
class StorageService;

// The program's presence on the desktop outside its window: the notification-area icon
// while the pinned switch is on, the alerts as system notifications, the floating
// widget's figures and position, and what closing the window does. With the icon shown,
// closing the window only hides it; otherwise it ends the program.
class DesktopShell : public QObject, public AlertPresenter {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(DesktopStatus* status READ status CONSTANT)
    // The one session countdown, for the screens that show the session's figures.
    Q_PROPERTY(SessionCountdown* countdown READ countdown CONSTANT)
    Q_PROPERTY(bool trayAvailable READ trayAvailable NOTIFY trayAvailableChanged)

public:
    DesktopShell(SessionController* controller, SessionCountdown* countdown,
                 NotificationService* notifications, StorageService* storage, QWindow* window,
                 QObject* parent = nullptr);
    ~DesktopShell() override;

    // The shell of the running interface (the newest one); null before start-up made it.
    static DesktopShell* current();
    // The engine's QML reaches this shell as the singleton DesktopShell; start-up keeps
    // ownership.
    void provideTo(QQmlEngine* engine);
    static DesktopShell* create(QQmlEngine* engine, QJSEngine*);

    // What no one sees in the first frame: the notification-area icon, the notification
    // service and their D-Bus connections. Called once, after the window's first frame (a
    // window started hidden calls it at once); until then alerts show in the window.
    void startOnDesktop();
    bool startedOnDesktop() const { return _started; }

    DesktopStatus* status() { return &_status; }
    SessionCountdown* countdown() const { return _status.countdown(); }
    TrayIcon* tray() { return &_tray; }
    // Whether the desktop has a notification area; tests may pretend it has.
    bool trayAvailable() const { return _trayAvailable; }
    void setTrayAvailable(bool available);
    // The icon is up: the pinned switch is on and the desktop has a notification area.
    bool trayShown() const;

    // Shows the window, brought to the front.
    Q_INVOKABLE void openMainWindow();
    // The floating widget's stored position; (-1, -1) when it was never moved.
    Q_INVOKABLE QPoint widgetPosition() const;
    Q_INVOKABLE void saveWidgetPosition(int x, int y);

    // AlertPresenter: the desktop's notification daemon on Linux, the icon's message on
    // Windows; unavailable() when neither can show it.
    void present(const QString& title, const QString& body,
                 std::function<void()> unavailable) override;

    // Ends the program (code 0); tests replace it.
    std::function<void()> quit;

signals:
    void trayAvailableChanged();
    // The icon's connect or disconnect entry: the home screen runs its dialog.
    void connectionToggleRequested();
    // An alert the desktop could not show: the window shows it instead.
    void inAppAlert(const QString& title, const QString& body);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _apply();
    void _retranslate();
    QString _tr(const char* key) const;

    QPointer<SessionController> _controller;
    QPointer<NotificationService> _notifications;
    StorageService* _storage;
    QPointer<QWindow> _window;
    DesktopStatus _status;
    TrayIcon _tray;
    FreedesktopNotifier* _notifier = nullptr;
    bool _trayAvailable = false;
    // Set by setTrayAvailable: what tests pretend is not probed again.
    bool _trayAvailabilityGiven = false;
    bool _started = false;
    bool _noticeShown = false;
    bool _quitting = false;
};
