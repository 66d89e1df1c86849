#include "data/sources/routeros_api_busy.h"

#include <QTimer>

bool RouterosApiBusyLock::Waiter::await_ready() noexcept {
    if (_lock->_busy)
        return false;
    _lock->_busy = true;
    return true;
}

void RouterosApiBusyLock::Waiter::await_suspend(std::coroutine_handle<> waiter) {
    _entry = std::make_shared<Entry>(Entry{waiter});
    _lock->_queue.push_back(_entry);
}

void RouterosApiBusyLock::release() {
    while (!_queue.empty()) {
        const std::weak_ptr<Entry> next = _queue.front();
        _queue.pop_front();
        if (next.expired())
            continue;
        // The lock passes straight to the next waiter, resumed from the event loop.
        QTimer::singleShot(0, &_context, [this, next] {
            if (const auto living = next.lock())
                living->handle.resume();
            else
                release(); // its frame went meanwhile: the lock goes on to the one after
        });
        return;
    }
    _busy = false;
}
