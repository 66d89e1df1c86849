#pragma once

#include <QMutex>
#include <QObject>
#include <QQuickWindow>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

using BenchClock = std::chrono::steady_clock;

// When the window's frames were synchronised with the scene and when they reached the
// screen, taken by the scene graph's own signals as they happen (on the render thread
// when there is one). A state set at time T is on screen with the first frame whose
// synchronisation began after T.
class FrameClock : public QObject {
public:
    explicit FrameClock(QQuickWindow* window);

    // The swap of the first frame synchronised after `since`, if one was drawn yet.
    std::optional<BenchClock::time_point> firstFrameAfter(BenchClock::time_point since) const;
    int framesSince(BenchClock::time_point since) const;

private:
    struct Frame {
        BenchClock::time_point synced;
        BenchClock::time_point swapped;
    };
    mutable QMutex _mutex;
    BenchClock::time_point _syncing{};
    std::vector<Frame> _frames;
};

// Runs a function at every emission of a signal known only by its meta-method.
class SignalHook : public QObject {
    Q_OBJECT
public:
    static SignalHook* attach(QObject* sender, const QMetaMethod& signal,
                              std::function<void()> slot) {
        auto* relay = new SignalHook;
        relay->_slot = std::move(slot);
        const int index = relay->metaObject()->indexOfSlot("fire()");
        if (!signal.isValid() ||
            !connect(sender, signal, relay, relay->metaObject()->method(index)))
            qWarning("SignalHook: cannot follow %s", signal.methodSignature().constData());
        return relay;
    }

public slots:
    void fire() { _slot(); }

private:
    std::function<void()> _slot;
};
