#pragma once

#include "providers/session_controller.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The base of the screens' view helpers: it follows one controller, reads its figures again
// on the controller's notifications the view depends on, and tells of each of its own
// properties only when its value changed.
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

protected:
    // Connects the controller's notifications the view reads to _update().
    virtual void _follow(SessionController* controller) = 0;
    // Reads the controller again (no controller: the empty values).
    virtual void _update() = 0;

    // Sets a property's value and sends its notification when the value changed.
    template <typename T, typename View>
    void _assign(T& field, const T& value, void (View::*notify)()) {
        if (field == value)
            return;
        field = value;
        emit(static_cast<View*>(this)->*notify)();
    }

    QPointer<SessionController> _controller;
};
