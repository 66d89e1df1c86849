#include "main_windows.h"

#include "app.h"
#include "core/utils/log.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickView>

namespace {
QCoro::Task<> appMain(QPointer<QQuickView> view) {
    ControllerHolder* holder = co_await bootstrap(view.data());
    if (!view || !holder)
        co_return;
    if (!attachRoot(*view, holder)) {
        QCoreApplication::exit(1);
        co_return;
    }
    // The root is in place: the window shows with its first frame.
    view->show();
}
} // namespace

void vorlaAppMain(QQuickView& view) {
    appMain(&view);
}
