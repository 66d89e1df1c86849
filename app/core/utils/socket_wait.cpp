#include "core/utils/socket_wait.h"

#include <QDeadlineTimer>
#include <QList>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <chrono>

QDeadlineTimer preciseDeadline(Duration limit) {
    if (limit < Duration::zero())
        return QDeadlineTimer(QDeadlineTimer::Forever, Qt::PreciseTimer);
    return QDeadlineTimer(std::chrono::ceil<std::chrono::nanoseconds>(limit), Qt::PreciseTimer);
}

Duration remainingOf(const QDeadlineTimer& deadline) {
    if (deadline.isForever())
        return Duration::max();
    return std::chrono::duration_cast<Duration>(
        std::chrono::nanoseconds(std::max<qint64>(0, deadline.remainingTimeNSecs())));
}

struct SocketWait::State {
    QAbstractSocket* socket = nullptr;
    QDeadlineTimer deadline;
    QTimer timer;
    QList<QMetaObject::Connection> connections;
    std::coroutine_handle<> waiter;
    bool done = false;
    bool timedOut = false;

    ~State() { disconnectAll(); }
    void disconnectAll() {
        for (const auto& connection : std::as_const(connections))
            QObject::disconnect(connection);
        connections.clear();
    }
};

namespace {

void finish(const std::shared_ptr<SocketWait::State>& state, bool timedOut);

void armTimer(const std::shared_ptr<SocketWait::State>& state) {
    if (state->deadline.isForever())
        return;
    const qint64 left = state->deadline.remainingTimeNSecs();
    if (left <= 0) {
        finish(state, true);
        return;
    }
    // Whole milliseconds, rounded up; a timer that still comes a little early is re-armed.
    state->timer.start(std::chrono::milliseconds((left + 999'999) / 1'000'000));
}

void finish(const std::shared_ptr<SocketWait::State>& state, bool timedOut) {
    if (state->done)
        return;
    state->done = true;
    state->timedOut = timedOut;
    state->timer.stop();
    state->disconnectAll();
    // Resumed from the event loop, not from inside the socket's own signal; the call
    // finds nothing to resume if the waiting frame was destroyed meanwhile.
    QTimer::singleShot(0, [weak = std::weak_ptr<SocketWait::State>(state)] {
        if (const auto living = weak.lock())
            living->waiter.resume();
    });
}

} // namespace

SocketWait::SocketWait(QAbstractSocket* socket, Duration limit)
    : _state(std::make_shared<State>()) {
    _state->socket = socket;
    _state->deadline = preciseDeadline(limit);
    _state->timer.setSingleShot(true);
    _state->timer.setTimerType(Qt::PreciseTimer);
}

void SocketWait::await_suspend(std::coroutine_handle<> waiter) {
    State* state = _state.get();
    state->waiter = waiter;
    // The lambdas hold the state weakly: the connections end with it in any case.
    const std::weak_ptr<State> weak = _state;
    const auto news = [weak] {
        if (const auto living = weak.lock())
            finish(living, false);
    };
    if (state->socket) {
        state->connections = {
            QObject::connect(state->socket, &QIODevice::readyRead, &state->timer, news),
            QObject::connect(state->socket, &QAbstractSocket::stateChanged, &state->timer, news),
            QObject::connect(state->socket, &QAbstractSocket::errorOccurred, &state->timer, news),
        };
    }
    QObject::connect(&state->timer, &QTimer::timeout, &state->timer, [weak] {
        if (const auto living = weak.lock())
            armTimer(living);
    });
    armTimer(_state);
}

bool SocketWait::await_resume() const noexcept {
    return !_state->timedOut;
}

QCoro::Task<> preciseSleep(Duration length) {
    SocketWait pause(nullptr, length); // named: the awaiter must not be copied
    co_await pause;
}
