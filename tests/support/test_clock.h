#pragma once

#include "core/utils/clock.h"
#include "core/utils/duration.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <optional>

// The one clock of the tests: wall-clock and monotonic time that stand still until the
// test moves them. While it lives it replaces the system's clocks; whatever counts with
// them (the session countdown) reads them again at each move, so a test sees at once what
// the program shows that much later, without waiting.
class TestClock : public Clock::Source {
public:
    explicit TestClock(QDateTime now = QDateTime::currentDateTime()) : _wall(std::move(now)) {
        Clock::setSource(this);
    }
    // The wall clock read from `wall` (another clock the test moves, such as a simulated
    // router's), moved on by whatever advance() adds.
    explicit TestClock(std::function<QDateTime()> wall) : _follow(std::move(wall)) {
        Clock::setSource(this);
    }
    ~TestClock() override { Clock::setSource(nullptr); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    QDateTime now() const override { return _follow ? _follow().addMSecs(_ahead.count()) : _wall; }
    std::chrono::steady_clock::time_point steadyNow() const override { return _steady; }

    // Both clocks move on by `by`.
    void advance(Duration by) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(by);
        _wall = _wall.addMSecs(ms.count());
        _ahead += ms;
        _steady += by;
        Clock::announceJump();
    }
    // The wall clock is set, as a user or the network may set it; the monotonic time
    // does not move.
    void setNow(const QDateTime& now) {
        _wall = now;
        _follow = nullptr;
        Clock::announceJump();
    }

private:
    QDateTime _wall;
    std::function<QDateTime()> _follow;
    std::chrono::milliseconds _ahead{0};
    std::chrono::steady_clock::time_point _steady{std::chrono::hours(1)};
};

// The test program's clock while a test has set one; reset() gives back the system's.
inline std::optional<TestClock> testClock;
