#pragma once

#include "app.h"
#include "providers/session_controller.h"

#include <QJSEngine>
#include <QtQml/qqml.h>

// Hands QML the parts of the one SessionController of the holder at the top of the
// interface, each as a singleton of its own name; the holder keeps ownership.
template <typename Part> Part* heldPart(Part* (SessionController::*part)()) {
    ControllerHolder* holder = ControllerHolder::current();
    if (!holder)
        return nullptr;
    Part* object = (holder->controller()->*part)();
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

struct SessionControllerForeign {
    Q_GADGET
    QML_FOREIGN(SessionController)
    QML_SINGLETON
    QML_NAMED_ELEMENT(SessionController)

public:
    static SessionController* create(QQmlEngine*, QJSEngine*) {
        ControllerHolder* holder = ControllerHolder::current();
        if (!holder)
            return nullptr;
        SessionController* controller = holder->controller();
        QJSEngine::setObjectOwnership(controller, QJSEngine::CppOwnership);
        return controller;
    }
};

struct AppSettingsForeign {
    Q_GADGET
    QML_FOREIGN(AppSettings)
    QML_SINGLETON
    QML_NAMED_ELEMENT(AppSettings)

public:
    static AppSettings* create(QQmlEngine*, QJSEngine*) {
        return heldPart(&SessionController::settings);
    }
};

struct WifiStepForeign {
    Q_GADGET
    QML_FOREIGN(WifiStep)
    QML_SINGLETON
    QML_NAMED_ELEMENT(WifiStep)

public:
    static WifiStep* create(QQmlEngine*, QJSEngine*) {
        return heldPart(&SessionController::wifiStep);
    }
};

struct SessionMonitorForeign {
    Q_GADGET
    QML_FOREIGN(SessionMonitor)
    QML_SINGLETON
    QML_NAMED_ELEMENT(SessionMonitor)

public:
    static SessionMonitor* create(QQmlEngine*, QJSEngine*) {
        return heldPart(&SessionController::monitor);
    }
};

struct SessionAccountForeign {
    Q_GADGET
    QML_FOREIGN(SessionAccount)
    QML_SINGLETON
    QML_NAMED_ELEMENT(SessionAccount)

public:
    static SessionAccount* create(QQmlEngine*, QJSEngine*) {
        return heldPart(&SessionController::account);
    }
};
