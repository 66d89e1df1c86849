/*
 * Prints the benchmarks' result lines to standard output, formats their figures and reads the
 * process's own memory use from the kernel. Both printers flush after each line, so progress shows
 * at once even when the output goes to a pipe. Results handed to keep are added to one counter
 * shared by the whole process.
 */
#include "bench_support.h"

#include <QFile>

#include <atomic>
#include <cstdio>

#include <sys/resource.h>

namespace {
std::atomic<std::int64_t> sink{0};
} // namespace

void Bench::section(const QString& title) {
    std::printf("\n%s\n", title.toUtf8().constData());
    std::fflush(stdout);
}

void Bench::row(const QString& measure, const QString& figure, const QString& note) {
    // Padded by characters, not bytes, so accented texts stay aligned.
    QString line = QStringLiteral("%1 %2  %3").arg(measure, -50).arg(figure, 14).arg(note);
    while (line.endsWith(u' '))
        line.chop(1);
    std::printf("  %s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString Bench::milliseconds(double ms) {
    return QString::number(ms, 'f', 1) + QStringLiteral(" ms");
}

QString Bench::kibibytes(std::int64_t kib) {
    // The unit changes at 10 MiB in either direction, so negative differences work too: 10239
    // gives "10239 KiB" and 10240 gives "10.0 MiB".
    if (kib >= 10 * 1024 || kib <= -10 * 1024)
        return QString::number(double(kib) / 1024.0, 'f', 1) + QStringLiteral(" MiB");
    return QString::number(kib) + QStringLiteral(" KiB");
}

void Bench::keep(std::int64_t value) {
    sink.fetch_add(value, std::memory_order_relaxed);
}

Bench::Memory Bench::memory() {
    Memory figures;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The kernel writes e.g. "VmHWM:\t   12345 kB".
        const auto field = [](const QByteArray& line) {
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
        };
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                figures.rssKiB = field(line);
            else if (line.startsWith("VmHWM:"))
                figures.peakKiB = field(line);
        }
    }
    // Without a VmHWM line the peak is still -1 and getrusage supplies it; rssKiB has no such
    // fallback and stays -1 when it was not read.
    if (figures.peakKiB < 0) {
        rusage usage{};
        if (getrusage(RUSAGE_SELF, &usage) == 0)
            figures.peakKiB = usage.ru_maxrss; // KiB on Linux
    }
    return figures;
}
