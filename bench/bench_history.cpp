// What one reading costs the session history (its write of the session row and of its
// five-minute slot, one transaction on disk), with an empty history and with a year of it:
// the cost must not grow with the history. And the memory the year's history takes.

#include "bench_support.h"

#include "history/history_recorder.h"
#include "history/history_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {

constexpr int kReadings = 400;
const QDateTime kNow(QDate(2026, 6, 15), QTime(9, 0));

// A year of use: three one-hour sessions a day, each with its twelve slots.
void fillYear(const QString& path) {
    { HistoryStore schema(path); }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "fill");
        db.setDatabaseName(path);
        db.open();
        db.transaction();
        QSqlQuery session(db);
        session.prepare(QStringLiteral(
            "INSERT INTO sessions (account, voucher, plan, started_at, ended_at, end_reason, "
            "bytes_received, bytes_sent, seconds_used, last_seen) VALUES (?, 1, '1jour', ?, ?, "
            "'logout', 60000000, 6000000, 3600, ?)"));
        QSqlQuery slot(db);
        slot.prepare(QStringLiteral("INSERT INTO slots VALUES (?, ?, 5000000, 500000, 300, 600)"));
        for (int day = 365; day >= 1; --day) {
            for (int hour : {8, 13, 19}) {
                const QDateTime start = kNow.addDays(-day).addSecs((hour - 9) * 3600);
                session.addBindValue(QStringLiteral("VX••••"));
                session.addBindValue(start.toMSecsSinceEpoch());
                session.addBindValue(start.addSecs(3600).toMSecsSinceEpoch());
                session.addBindValue(start.addSecs(3600).toMSecsSinceEpoch());
                session.exec();
                const qint64 id = session.lastInsertId().toLongLong();
                for (int i = 0; i < 12; ++i) {
                    slot.addBindValue(id);
                    slot.addBindValue(start.addSecs(i * 300).toMSecsSinceEpoch());
                    slot.exec();
                }
            }
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase("fill");
}

SessionSnapshot reading(int i) {
    SessionSnapshot snapshot;
    snapshot.connected = true;
    snapshot.user = QStringLiteral("VXJRWN");
    snapshot.profile = QStringLiteral("1jour");
    snapshot.uptime = std::chrono::seconds(15 * i);
    snapshot.bytesOut = qint64(i) * 600'000;
    snapshot.bytesIn = qint64(i) * 60'000;
    snapshot.sessionTimeLeft = 86400s - std::chrono::seconds(15 * i);
    snapshot.limitBytesTotal = 2'000'000'000;
    return snapshot;
}

// Mean time of one reading, every reading 15 s after the one before.
double meanReadingMs(HistoryStore& store) {
    HistoryRecorder recorder(&store);
    recorder.recordReading(reading(0), true, false, kNow); // the day's fold, not a reading's cost
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= kReadings; ++i)
        recorder.recordReading(reading(i), true, false, kNow.addSecs(15 * i));
    return double(timer.nsecsElapsed()) / 1e6 / kReadings;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    using namespace Bench;
    section(QStringLiteral("Session history: one reading (%1 readings, on disk)").arg(kReadings));

    const Memory start = memory();
    const QString emptyPath = dir.filePath(QStringLiteral("empty.sqlite"));
    double emptyMs = 0;
    {
        HistoryStore store(emptyPath);
        emptyMs = meanReadingMs(store);
    }
    const auto fine = [](double ms) { return QStringLiteral("%1 ms").arg(ms, 0, 'f', 3); };
    row(QStringLiteral("reading, empty history"), fine(emptyMs));

    const QString yearPath = dir.filePath(QStringLiteral("year.sqlite"));
    fillYear(yearPath);
    QElapsedTimer open;
    open.start();
    HistoryStore year(yearPath);
    const qint64 openMs = open.elapsed();
    const Memory opened = memory();
    const double yearMs = meanReadingMs(year);
    const Memory after = memory();
    // The readings were written: the session holds the last one's time.
    const qint64 recorded = year.sessions(1).value(0).secondsUsed;
    row(QStringLiteral("reading, a year of history"), fine(yearMs),
        QStringLiteral("%1 x the empty history's; %2 s recorded")
            .arg(yearMs / emptyMs, 0, 'f', 2)
            .arg(recorded));
    row(QStringLiteral("opening a year of history (check, no fold)"), milliseconds(double(openMs)),
        QStringLiteral("%1 sessions").arg(year.sessions(100000).size()));
    QElapsedTimer chart;
    chart.start();
    const QList<HistoryDay> days = year.days(kNow.date().addDays(-29), kNow.date());
    row(QStringLiteral("the chart's 30 days"), milliseconds(double(chart.nsecsElapsed()) / 1e6),
        QStringLiteral("%1 days").arg(days.size()));
    row(QStringLiteral("resident memory with the year open"),
        kibibytes(opened.rssKiB - start.rssKiB), QStringLiteral("growth over the program's start"));
    row(QStringLiteral("resident memory growth over the readings"),
        kibibytes(after.rssKiB - opened.rssKiB));
    return 0;
}
