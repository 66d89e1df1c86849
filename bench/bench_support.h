#pragma once

#include <QString>

#include <cstdint>

// What the benchmark programs share: a table row printer, a sink for results, and the
// process's memory figures. Timings are QBENCHMARKs of Qt Test.
namespace Bench {

// One section title, then rows of: what was measured, the figure, a note.
void section(const QString& title);
void row(const QString& measure, const QString& figure, const QString& note = {});

QString milliseconds(double ms);
QString kibibytes(std::int64_t kib);

// Keeps results alive so the optimiser cannot drop the work that made them.
void keep(std::int64_t value);

struct Memory {
    std::int64_t rssKiB = -1;  // resident now (VmRSS)
    std::int64_t peakKiB = -1; // high-water mark of the process (VmHWM, else ru_maxrss)
};
Memory memory();

} // namespace Bench
