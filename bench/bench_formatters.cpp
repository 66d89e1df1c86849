// Time and allocations of the display formatters, which every figure on screen goes through.

#include "alloc_counter.h"
#include "bench_support.h"

#include "core/utils/formatters.h"

#include <QDateTime>
#include <QTest>

#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace {

struct Case {
    const char* name;
    std::function<QString()> call; // one formatter call
};

const QList<Case>& cases() {
    static const std::optional<QDateTime> when = QDateTime(QDate(2025, 3, 5), QTime(7, 4));
    static const QList<Case> all{
        {"bytes, Ko", [] { return Formatters::bytes(1536); }},
        {"bytes, Mo", [] { return Formatters::bytes(5 * 1048576 + 123); }},
        {"bytes, Go", [] { return Formatters::bytes(1610612736); }},
        {"duration, s", [] { return Formatters::duration(59s); }},
        {"duration, j h min", [] { return Formatters::duration(86400s + 3661s); }},
        {"clock, 100 h", [] { return Formatters::clock(100h); }},
        {"dateTime, local time", [] { return Formatters::dateTime(when); }},
        {"bytes, absent", [] { return Formatters::bytes(std::nullopt); }},
        {"dateTime, absent", [] { return Formatters::dateTime(std::nullopt); }},
    };
    return all;
}

} // namespace

class BenchFormatters : public QObject {
    Q_OBJECT

private slots:
    void time_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < cases().size(); ++i)
            QTest::newRow(cases()[i].name) << i;
    }
    void time() {
        QFETCH(int, index);
        const Case& c = cases()[index];
        QVERIFY(!c.call().isEmpty());
        QBENCHMARK {
            Bench::keep(c.call().size());
        }
    }

    // Heap allocations of one call, as events per iteration.
    void allocations_data() { time_data(); }
    void allocations() {
        QFETCH(int, index);
        if (!AllocCounter::available())
            QSKIP("allocation counting needs glibc");
        const Case& c = cases()[index];
        constexpr int rounds = 1000;
        const std::int64_t before = AllocCounter::count();
        for (int round = 0; round < rounds; ++round)
            Bench::keep(c.call().size());
        QTest::setBenchmarkResult(double(AllocCounter::count() - before) / rounds, QTest::Events);
    }
};

QTEST_GUILESS_MAIN(BenchFormatters)
#include "bench_formatters.moc"
