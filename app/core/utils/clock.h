#pragma once

#include <QDateTime>
#include <QObject>

#include <chrono>

// The program's two clocks: the local wall-clock time (expiry dates, the time of a reading)
// and the monotonic time that counts how long ago something happened. Tests put a clock
// of their own in place of both (tests/support/test_clock.h) and move it.
class Clock : public QObject {
    Q_OBJECT

public:
    // What stands in for the system's clocks.
    class Source {
    public:
        virtual ~Source() = default;
        virtual QDateTime now() const = 0;
        virtual std::chrono::steady_clock::time_point steadyNow() const = 0;
    };

    static QDateTime now();
    static std::chrono::steady_clock::time_point steadyNow();

    // Replaces both clocks for the whole process; null restores the system's. The source
    // stays the caller's.
    static void setSource(const Source* source);
    // Tells whatever counts with the clocks that they moved by more than their own pace
    // (a test clock was set or advanced), so that it reads them again now.
    static void announceJump();
    // The object that sends jumped().
    static Clock* instance();

signals:
    void jumped();

private:
    Clock() = default;
};
