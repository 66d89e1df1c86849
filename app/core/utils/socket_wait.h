#pragma once

#include "core/utils/duration.h"

#include <QAbstractSocket>
#include <QDeadlineTimer>

#include <QCoroTask>

#include <coroutine>
#include <memory>

// Suspends the awaiting coroutine until `socket` has news (data, a change of state, an
// error) or `limit` has passed; without a socket it is a plain pause. The limit never
// ends early: the timer is precise and re-armed until the deadline has truly passed.
// The connections and the timer belong to this awaiter, which lives in the waiting
// frame, and the resumption is posted through a weak reference to it: nothing can reach
// the frame once it is gone, whichever of the socket and the limit comes first.
// The caller looks at the socket itself before waiting: news already there is not news.
// The limit counts from construction. Await it once, as a named local: GCC 12 copies an
// awaiter handed to co_await as a temporary.
class SocketWait {
public:
    SocketWait(QAbstractSocket* socket, Duration limit);

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter);
    // True when the socket had news, false when the limit passed first.
    bool await_resume() const noexcept;

    // Shared by the copies the compiler may make of the awaiter; gone with the last.
    struct State;

private:
    std::shared_ptr<State> _state;
};

// A pause that never ends before `length` has passed.
QCoro::Task<> preciseSleep(Duration length);

// A deadline `limit` from now, on the precise clock; a negative limit never passes.
QDeadlineTimer preciseDeadline(Duration limit);
// What is left of `deadline` (never negative; the largest duration when it never passes).
Duration remainingOf(const QDeadlineTimer& deadline);
