#pragma once

#include "providers/session_controller.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The base of the screens' view helpers: it follows one controller and passes on its
// change notification, on which every figure of the view is read again.
class ControllerView : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(
        SessionController* controller READ controller WRITE setController NOTIFY controllerChanged)

public:
    explicit ControllerView(QObject* parent = nullptr);

    SessionController* controller() const { return _controller; }
    void setController(SessionController* controller);

signals:
    void controllerChanged();
    void changed();

protected:
    QPointer<SessionController> _controller;
};
