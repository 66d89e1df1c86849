// Time and allocations of the display formatters, which every figure on screen goes through.

#include "alloc_counter.h"
#include "bench_support.h"

#include "core/utils/formatters.h"

#include <QDateTime>
#include <QList>

#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace {

struct Case {
    QString name;
    QString sample; // one result, to show what was formatted
    int calls;      // formatter calls per run of body
    std::function<void()> body;
};

} // namespace

int main() {
    using namespace Bench;
    section(QStringLiteral("Formatters"));

    const QList<std::optional<qint64>> counts{512, 1536, 5 * 1048576 + 123, 1610612736};
    const QList<std::optional<Duration>> durations{59s, 3661s, 86400s + 3661s, 100h};
    const std::optional<QDateTime> when = QDateTime(QDate(2025, 3, 5), QTime(7, 4));

    const QList<Case> cases{
        {QStringLiteral("bytes (o, Ko, Mo, Go)"), Formatters::bytes(counts[3]), int(counts.size()),
         [&] {
             for (const auto& count : counts)
                 keep(Formatters::bytes(count).size());
         }},
        {QStringLiteral("duration (s, h min, j h min, 100 h)"), Formatters::duration(durations[2]),
         int(durations.size()),
         [&] {
             for (const auto& value : durations)
                 keep(Formatters::duration(value).size());
         }},
        {QStringLiteral("clock"), Formatters::clock(durations[3]), int(durations.size()),
         [&] {
             for (const auto& value : durations)
                 keep(Formatters::clock(value).size());
         }},
        {QStringLiteral("dateTime (local time)"), Formatters::dateTime(when), 1,
         [&] { keep(Formatters::dateTime(when).size()); }},
        {QStringLiteral("any of the four, absent value (\"—\")"), Formatters::bytes(std::nullopt),
         4,
         [&] {
             keep(Formatters::bytes(std::nullopt).size());
             keep(Formatters::duration(std::nullopt).size());
             keep(Formatters::clock(std::nullopt).size());
             keep(Formatters::dateTime(std::nullopt).size());
         }},
    };

    const bool counting = AllocCounter::available();
    for (const Case& c : cases) {
        const double ns = nanosecondsPerOperation(c.body, c.calls);
        QString note = QStringLiteral("per call");
        if (counting) {
            constexpr int rounds = 1000;
            const std::int64_t before = AllocCounter::count();
            for (int round = 0; round < rounds; ++round)
                c.body();
            const double perCall =
                double(AllocCounter::count() - before) / double(rounds * c.calls);
            note += QStringLiteral(", %1 allocs/call").arg(perCall, 0, 'g', 3);
        }
        note += QStringLiteral(", e.g. \"%1\"").arg(c.sample);
        row(c.name, nanoseconds(ns), note);
    }
    if (!counting)
        row(QStringLiteral("allocations"), QStringLiteral("n/a"),
            QStringLiteral("allocation counting needs glibc"));
    return 0;
}
