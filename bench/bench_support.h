#pragma once

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>

// What the benchmark programs share: a table row printer, a timer that repeats a body
// until the figure is steady, and the process's memory figures.
namespace Bench {

// One section title, then rows of: what was measured, the figure, a note.
void section(const QString& title);
void row(const QString& measure, const QString& figure, const QString& note = {});

QString nanoseconds(double ns);
QString milliseconds(double ms);
QString kibibytes(std::int64_t kib);

// Keeps results alive so the optimiser cannot drop the work that made them.
void keep(std::int64_t value);

// Nanoseconds per operation of `body`, which performs `operationsPerCall` operations:
// the median of seven samples, each long enough (at least 40 ms) to dwarf the timer;
// of three when one call alone takes that long.
template <typename Body> double nanosecondsPerOperation(Body&& body, int operationsPerCall) {
    body(); // warm-up: first-use statics, caches
    std::int64_t calls = 1;
    qint64 elapsed = 0;
    for (;;) {
        QElapsedTimer timer;
        timer.start();
        for (std::int64_t i = 0; i < calls; ++i)
            body();
        elapsed = timer.nsecsElapsed();
        if (elapsed >= 40'000'000 || calls >= (std::int64_t(1) << 40))
            break;
        calls *= 2;
    }
    const double perOperation = double(calls) * double(operationsPerCall);
    // A body that alone takes half a second is measured once more, not seven times.
    std::array<double, 7> samples{};
    const std::size_t count = elapsed >= 500'000'000 ? 1 : calls == 1 ? 3 : samples.size();
    samples[0] = double(elapsed) / perOperation;
    for (std::size_t s = 1; s < count; ++s) {
        QElapsedTimer timer;
        timer.start();
        for (std::int64_t i = 0; i < calls; ++i)
            body();
        samples[s] = double(timer.nsecsElapsed()) / perOperation;
    }
    std::sort(samples.begin(), samples.begin() + count);
    return samples[count / 2];
}

struct Memory {
    std::int64_t rssKiB = -1;  // resident now (VmRSS)
    std::int64_t peakKiB = -1; // high-water mark of the process (VmHWM, else ru_maxrss)
};
Memory memory();

} // namespace Bench
