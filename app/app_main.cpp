#include "app_main.h"

#include "app.h"
#include "desktop/desktop_shell.h"
#include "desktop/single_instance.h"
#include "providers/session_controller.h"
#include "services/autostart_service.h"
#include "services/wake_watch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickView>

#include <cstdio>

namespace {
void exitOnceRunning(int code) {
    // Start-up may run before the event loop: the exit waits for it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [code] { QCoreApplication::exit(code); },
        Qt::QueuedConnection);
}

QCoro::Task<> appMain(QPointer<QQuickView> view) {
    BootstrapOptions options;
    ControllerHolder* holder = co_await bootstrap(view.data(), std::move(options));
    if (!view || !holder)
        co_return;
    if (!attachRoot(*view, holder)) {
        std::fputs("Failed to create view controller.\n", stderr);
        exitOnceRunning(1);
        co_return;
    }
    // The system's wake-ups and network changes, followed by the program only: Windows'
    // network list needs the COM apartment its start sets up.
    if (auto* wake = holder->controller()->findChild<WakeWatch*>())
        wake->watchSystem();
    // Started at sign-in, the program waits in the notification area; without one (or with
    // the icon switched off) the window is the only way to it, and it shows.
    const DesktopShell* shell = DesktopShell::current();
    if (AutostartService::startedAtSignIn(QCoreApplication::arguments()) && shell &&
        shell->trayShown()) {
        // No first frame starts the following of the session (the home screen does that
        // when it is first drawn): it starts here, with the Wi-Fi step and a reading.
        SessionController* controller = holder->controller();
        controller->monitor()->startPolling();
        co_await controller->wifiStep()->ensureWifiConnected();
        co_return;
    }
    // The root is in place: the window shows, and draws its first frame at once.
    view->show();
}
} // namespace

void vorlaAppMain(QQuickView& view) {
    // One program per user: a second start brings the running one's window forward.
    auto* instance = new SingleInstance(SingleInstance::defaultName(), &view);
    if (instance->claim() == SingleInstance::Outcome::AlreadyRunning) {
        exitOnceRunning(0);
        return;
    }
    QObject::connect(instance, &SingleInstance::raiseRequested, &view, [] {
        if (DesktopShell* shell = DesktopShell::current())
            shell->openMainWindow();
    });
    appMain(&view);
}
