#pragma once

#include "app.h"
#include "providers/session_controller.h"

#include <QJSEngine>
#include <QtQml/qqml.h>

// Hands QML the one SessionController of the holder at the top of the interface, as the
// singleton "SessionController"; the holder keeps ownership.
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
