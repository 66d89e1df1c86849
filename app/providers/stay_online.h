#pragma once

#include "services/wake_watch.h"

#include <QObject>
#include <QPointer>

class SessionController;

// What the program does by itself to keep the computer online: after a wake-up or a network
// change the session is read at once, instead of at the next tick of the poll.
class StayOnline : public QObject {
    Q_OBJECT
public:
    StayOnline(SessionController* controller, WakeWatch* wake, QObject* parent = nullptr);

private:
    void _onWoke(WakeWatch::Cause cause);

    QPointer<SessionController> _controller;
};
