#include "app_main.h"

#include "app.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickView>

#include <cstdio>

namespace {
QCoro::Task<> appMain(QPointer<QQuickView> view) {
    ControllerHolder* holder = co_await bootstrap(view.data());
    if (!view || !holder)
        co_return;
    if (!attachRoot(*view, holder)) {
        std::fputs("Failed to create view controller.\n", stderr);
        // Start-up may run before the event loop: the exit waits for it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
        co_return;
    }
    // The root is in place: the window shows, and draws its first frame at once.
    view->show();
}
} // namespace

void vorlaAppMain(QQuickView& view) {
    appMain(&view);
}
