#pragma once

#include <QObject>

#include <coroutine>
#include <list>
#include <memory>

// Lets one exchange run at a time on a client; the others wait their turn in the order
// they came. No time limit of its own: the running exchange is bounded by its deadline.
// A turn that is still waiting when its frame is destroyed leaves the queue with it.
class RouterosApiBusyLock {
public:
    struct Entry {
        std::coroutine_handle<> handle;
    };

    class Waiter {
    public:
        explicit Waiter(RouterosApiBusyLock& lock) : _lock(&lock) {}

        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> waiter);
        void await_resume() const noexcept {}

    private:
        RouterosApiBusyLock* _lock;
        // Shared by the copies the compiler may make of the awaiter; the queue holds it
        // weakly, so a destroyed frame is skipped.
        std::shared_ptr<Entry> _entry;
    };

    bool isBusy() const { return _busy; }
    Waiter acquire() { return Waiter(*this); }
    // Hands the lock to the next waiter still there, or frees it.
    void release();

private:
    bool _busy = false;
    std::list<std::weak_ptr<Entry>> _queue;
    QObject _context; // hand-overs still posted when the lock goes are dropped with it
};
