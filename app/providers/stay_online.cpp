#include "providers/stay_online.h"

#include "core/utils/log.h"
#include "providers/session_controller.h"

StayOnline::StayOnline(SessionController* controller, WakeWatch* wake, QObject* parent)
    : QObject(parent), _controller(controller) {
    connect(wake, &WakeWatch::woke, this, &StayOnline::_onWoke);
}

void StayOnline::_onWoke(WakeWatch::Cause cause) {
    // Only while the session is followed: before start-up's first reading, or after the
    // program stopped following, there is nothing to bring up to date.
    if (!_controller || !_controller->monitor()->isPolling())
        return;
    qCDebug(lcSession).noquote() << "StayOnline: reading at once after"
                                 << (cause == WakeWatch::Cause::Resume ? "a wake-up"
                                                                       : "a network change");
    _controller->monitor()->refresh();
}
