/*
 * Feeds hand-made session snapshots to a recorder backed by a real SQLite file in a temporary
 * folder, then reads the store back to check what was kept. Moments are passed in as offsets from
 * one fixed login, so an uptime and its reading time together fix where a session began. The pace
 * tests either fill the store through the recorder or hand the estimator a session built by hand.
 * The alert test drives the chain through a session history object, with a sink that collects the
 * message bodies.
 */
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "history/session_history.h"
#include "history/voucher_pace.h"
#include "services/alert_sink.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The seven seconds keep the login off a round minute, so a start rounded to a minute would fail
// the comparison with it.
const QDateTime kLogin(QDate(2026, 6, 15), QTime(10, 0, 7));

// The counters are totals since the login, not increments; the recorder works out the differences.
// The time left comes from a one-hour allowance, so an uptime of 75 s gives 3525 s. A test that
// needs another limit overwrites the field afterwards.
SessionSnapshot reading(const QString& user, std::chrono::seconds uptime, qint64 received,
                        qint64 sent) {
    SessionSnapshot snapshot;
    snapshot.connected = true;
    snapshot.source = QStringLiteral("rest");
    snapshot.user = user;
    snapshot.profile = QStringLiteral("1jour");
    snapshot.uptime = uptime;
    // The directions cross here: bytesOut carries what the user received, bytesIn what the user
    // sent.
    snapshot.bytesOut = received;
    snapshot.bytesIn = sent;
    snapshot.sessionTimeLeft = 3600s - uptime;
    snapshot.limitBytesTotal = 2'000'000'000;
    snapshot.expiresAt = kLogin.addDays(1);
    return snapshot;
}

// Only the source is set, so connected and the account keep their defaults. The recorder takes
// such a reading as the end of the session it was following.
SessionSnapshot gone() {
    return SessionSnapshot{.source = QStringLiteral("html")};
}

} // namespace

class TestHistoryRecorder : public QObject {
    Q_OBJECT

private slots:
    void readingsFillTheSessionAndItsSlots() {
        // Declared first, the folder is destroyed last, after the store that has a file open in
        // it.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("h.sqlite"));
        HistoryStore store(path);
        HistoryRecorder recorder(&store);
        QSignalSpy recorded(&recorder, &HistoryRecorder::recorded);
        // The program starts 60 s into the session: the session began at the login. Its kind is
        // not known yet at the first reading.
        recorder.recordReading(reading(QStringLiteral("VXKQTP"), 60s, 4000, 400), std::nullopt,
                               false, kLogin.addSecs(60));
        recorder.recordReading(reading(QStringLiteral("VXKQTP"), 75s, 5000, 500), true, false,
                               kLogin.addSecs(75));
        recorder.recordReading(reading(QStringLiteral("VXKQTP"), 360s, 9000, 900), true, false,
                               kLogin.addSecs(360));
        QCOMPARE(recorded.size(), 3);

        const HistorySession session = store.sessions(5).value(0);
        // The first two characters stay and the other four of the code are masked.
        QCOMPARE(session.account, QStringLiteral("VX••••"));
        // The start is the reading's time minus its uptime: 60 − 60 for the first reading, 360 −
        // 360 for the last.
        QCOMPARE(session.start, kLogin);
        QCOMPARE(session.bytesReceived, 9000);
        QCOMPARE(session.secondsUsed, 360);
        QCOMPARE(session.secondsLeft, 3600 - 360);
        // The second argument is the earliest slot start wanted. A day before the login also takes
        // in a slot that begins shortly before the login itself.
        const QList<HistorySlot> slotRows = store.slotsOf(session.id, kLogin.addDays(-1));
        QCOMPARE(slotRows.size(), 2);
        // The readings at 60 s and 75 s share a slot, which takes the first total whole and then
        // the difference: 4000 + 1000 = 5000. The reading at 360 s falls in the next slot, with
        // 9000 − 5000 = 4000 received and 900 − 500 = 400 sent.
        QCOMPARE(slotRows[0].bytesReceived, 5000);
        QCOMPARE(slotRows[0].secondsUsed, 75);
        QCOMPARE(slotRows[1].bytesReceived, 4000);
        QCOMPARE(slotRows[1].bytesSent, 400);

        // The file never holds the code.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("VXKQTP"));
    }

    // The end of a session is found at 200 s, but only a logout ends it there. The other rows go
    // back to the last reading that saw the session, at 120 s, or to the moment its time left ran
    // out.
    void sessionEnds_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("endSeconds");
        QTest::newRow("logout") << "logout"
                                << "logout" << 200;
        QTest::newRow("gone from a reading") << "gone"
                                             << "dropped" << 120;
        QTest::newRow("voucher used up") << "used up"
                                         << "used_up" << 120;
        QTest::newRow("time ran out before the reading") << "used up early"
                                                         << "used_up" << 150;
        QTest::newRow("validity passed") << "expired"
                                         << "expired" << 120;
        QTest::newRow("another account") << "other"
                                         << "dropped" << 120;
    }
    void sessionEnds() {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        QFETCH(int, endSeconds);
        QTemporaryDir dir;
        HistoryStore store(dir.filePath(QStringLiteral("h.sqlite")));
        HistoryRecorder recorder(&store);
        SessionSnapshot first = reading(QStringLiteral("VXKQTP"), 120s, 1, 1);
        // The validity passes between the two readings. The reason is then expired, even though
        // the empty reading also carries the flag that makes the other rows used up.
        if (how == QLatin1String("expired"))
            first.expiresAt = kLogin.addSecs(150);
        // With 30 s left at the 120 s reading, the time runs out at 150 s, before the next
        // reading. The plain used-up row still has 3600 − 120 = 3480 s left, which reaches past
        // 200 s, so it ends at 120 s instead.
        if (how == QLatin1String("used up early"))
            first.sessionTimeLeft = 30s;
        recorder.recordReading(first, true, false, kLogin.addSecs(120));
        const QDateTime later = kLogin.addSecs(200);
        // A logout is told directly and another account shows up as a connected reading. The
        // remaining rows share one empty reading and differ in its third argument, which is false
        // for the dropped session alone.
        if (how == QLatin1String("logout"))
            recorder.recordLogout(later);
        else if (how == QLatin1String("other"))
            recorder.recordReading(reading(QStringLiteral("rindra"), 5s, 1, 1), false, false,
                                   later);
        else
            recorder.recordReading(gone(), std::nullopt, how != QLatin1String("gone"), later);

        const QList<HistorySession> sessions = store.sessions(5);
        // Sessions come newest first, so the last one is the session under test even when the
        // other account has opened a second.
        const HistorySession ended = sessions.last();
        QCOMPARE(ended.account, QStringLiteral("VX••••"));
        // The fallback turns an unset reason into a failed comparison instead of a read from an
        // empty optional.
        QCOMPARE(ended.endReason ? sessionEndName(*ended.endReason) : QString(), reason);
        QCOMPARE(ended.end.value_or(QDateTime()), kLogin.addSecs(endSeconds));
        QCOMPARE(sessions.size(), how == QLatin1String("other") ? 2 : 1);
        QCOMPARE(recorder.current().has_value(), how == QLatin1String("other"));
    }

    // A restart in the middle of a session takes its row up again and counts nothing twice;
    // a row left open by a session that is no longer there is closed as dropped.
    void restartTakesTheOpenSessionUp() {
        QTemporaryDir dir;
        HistoryStore store(dir.filePath(QStringLiteral("h.sqlite")));
        {
            // Leaving this scope destroys the recorder without recording an end, so the row stays
            // open in the store.
            HistoryRecorder before(&store);
            // Read before the account was known to be a member's: masked until then.
            before.recordReading(reading(QStringLiteral("rindra"), 600s, 6000, 600), std::nullopt,
                                 false, kLogin.addSecs(600));
        }
        HistoryRecorder after(&store);
        // 901 − 900 puts the start one second after the stored one. The recorder must still
        // recognise the session, or a small drift between uptime and clock would open a second
        // row.
        after.recordReading(reading(QStringLiteral("rindra"), 900s, 9000, 900), false, false,
                            kLogin.addSecs(901));
        QCOMPARE(store.sessions(5).size(), 1);
        QCOMPARE(store.sessions(5)[0].account, QStringLiteral("rindra"));
        const QList<HistoryDay> days = store.days(kLogin.date(), kLogin.date());
        // The counter went on from 6000 to 9000, so only 3000 is added; taking the second total
        // whole would give 15000.
        QCOMPARE(days[0].bytesReceived, 9000);
        QCOMPARE(days[0].secondsUsed, 900);

        HistoryRecorder third(&store);
        // Ten seconds of uptime a day later cannot belong to the stored row. That row is closed at
        // its last reading, 901 s, and not at the time the new session is found.
        third.recordReading(reading(QStringLiteral("rindra"), 10s, 10, 10), false, false,
                            kLogin.addDays(1));
        const QList<HistorySession> sessions = store.sessions(5);
        QCOMPARE(sessions.size(), 2);
        QCOMPARE(sessions[1].endReason, SessionEnd::Dropped);
        QCOMPARE(sessions[1].end, kLogin.addSecs(901));
        QCOMPARE(sessions[0].end, std::nullopt);
    }

    void paceTellsWhenTheVoucherRunsOut() {
        QTemporaryDir dir;
        HistoryStore store(dir.filePath(QStringLiteral("h.sqlite")));
        HistoryRecorder recorder(&store);
        VoucherPaceEstimator estimator;
        // 100 MB an hour for half an hour, then a 2 GB-an-hour burst for 15 minutes.
        qint64 bytes = 0;
        std::chrono::seconds up = 0s;
        for (int i = 1; i <= 120; ++i) {
            up += 15s;
            bytes += i <= 120 ? 100'000'000 / 240 : 0;
            SessionSnapshot snapshot = reading(QStringLiteral("VXJRWN"), up, bytes, 0);
            // With no time left given and 168 hours of validity, the data is the first limit to be
            // reached, after about 19.5 hours.
            snapshot.sessionTimeLeft = std::nullopt;
            snapshot.expiresAt = kLogin.addDays(7);
            recorder.recordReading(snapshot, true, false, kLogin.addSecs(up.count()));
        }
        const QDateTime halfHour = kLogin.addSecs(up.count());
        VoucherPace pace = estimator.estimate(store, *recorder.current(), halfHour);
        QVERIFY(pace.bytesPerHour);
        // Integer division makes each reading 416,666 bytes, so 120 of them reach 49,999,920 and
        // not 50,000,000. The check allows one per cent.
        QVERIFY(qAbs(*pace.bytesPerHour - 100'000'000) < 1'000'000);
        QCOMPARE(pace.limit, VoucherPace::Limit::Data);
        // 1.95 GB left at 100 MB an hour: 19.5 hours.
        QVERIFY(qAbs(halfHour.secsTo(*pace.lastsUntil) - 70'200) < 1000);
        QVERIFY(!estimator.isMuchFaster(pace));

        for (int i = 1; i <= 60; ++i) {
            up += 15s;
            // 60 readings of 8,333,333 bytes add about 500 MB in 15 minutes, against 50 MB in the
            // half hour before: twenty times the rate.
            bytes += 2'000'000'000 / 240;
            SessionSnapshot snapshot = reading(QStringLiteral("VXJRWN"), up, bytes, 0);
            snapshot.sessionTimeLeft = std::nullopt;
            snapshot.expiresAt = kLogin.addDays(7);
            recorder.recordReading(snapshot, true, false, kLogin.addSecs(up.count()));
        }
        pace = estimator.estimate(store, *recorder.current(), kLogin.addSecs(up.count()));
        QVERIFY(estimator.isMuchFaster(pace));

        // Not enough use for a pace yet.
        HistorySession fresh = *recorder.current();
        // A new id and account cut this copy off from the use recorded above, which could
        // otherwise supply a pace in place of its own 60 s.
        fresh.id = 0;
        fresh.account = QStringLiteral("xx");
        fresh.secondsUsed = 60;
        QVERIFY(!estimator.estimate(store, fresh, halfHour).lastsUntil);
    }

    // A time left shorter than the data's pace: the time runs out first; the validity caps both.
    void paceLimits_data() {
        QTest::addColumn<qint64>("secondsLeft");
        QTest::addColumn<int>("validDays");
        QTest::addColumn<int>("limit");
        // At 100,000 bytes an hour the data would last about 20,000 hours. The estimate is made
        // 3600 s after the login, so an hour left runs out at 7200 s, long before the validity of
        // 7 days and 2 hours.
        QTest::newRow("time") << qint64(3600) << 7 << int(VoucherPace::Limit::Time);
        // Zero days plus 7200 s lets the validity pass one hour after the estimate, well before
        // the 7 days of time left.
        QTest::newRow("validity") << qint64(7 * 86400) << 0 << int(VoucherPace::Limit::Validity);
    }
    void paceLimits() {
        QFETCH(qint64, secondsLeft);
        QFETCH(int, validDays);
        QFETCH(int, limit);
        QTemporaryDir dir;
        HistoryStore store(dir.filePath(QStringLiteral("h.sqlite")));
        // The store stays empty, so the pace has only this session's own totals to come from.
        HistorySession current{.account = QStringLiteral("VX••••"),
                               .voucher = true,
                               .plan = QStringLiteral("1jour"),
                               .start = kLogin,
                               .bytesReceived = 100'000,
                               .secondsUsed = 3600,
                               .secondsLeft = secondsLeft,
                               .limitBytesTotal = 2'000'000'000,
                               .expiresAt = kLogin.addDays(validDays).addSecs(7200),
                               .lastSeen = kLogin};
        const VoucherPace pace =
            VoucherPaceEstimator().estimate(store, current, kLogin.addSecs(3600));
        QCOMPARE(int(*pace.limit), limit);
    }

    // The pace alert: off by default, then once per session when the data goes much faster.
    void paceAlertWhenSwitchedOnOncePerSession() {
        // Declared before the history, which is given a pointer to it, the sink outlives it.
        struct Alerts : AlertSink {
            QStringList bodies;
            void showAlert(const QString&, const QString& body) override { bodies.append(body); }
        } alerts;
        QTemporaryDir dir;
        SessionHistory history(
            std::make_unique<HistoryStore>(dir.filePath(QStringLiteral("h.sqlite"))), nullptr,
            &alerts, [](const QString& key) {
                // The body becomes a bare template with the first figure at the front, where the
                // check on the message can read it. Other keys come back unchanged.
                return key == QLatin1String("pace_alert_body") ? QStringLiteral("%1 vs %2") : key;
            });
        QVERIFY(!history.paceAlert());
        qint64 bytes = 0;
        std::chrono::seconds up = 0s;
        // Uptime and bytes are captured by reference and keep growing from call to call, so
        // successive runs belong to one session. The once-per-session check depends on that.
        const auto readFor = [&](int readings, qint64 perReading) {
            for (int i = 0; i < readings; ++i) {
                up += 15s;
                bytes += perReading;
                history.recordReading(reading(QStringLiteral("VXJRWN"), up, bytes, 0), true, false,
                                      kLogin.addSecs(up.count()));
            }
        };
        readFor(120, 100'000'000 / 240);  // half an hour at 100 MB an hour
        readFor(60, 2'000'000'000 / 240); // a quarter of an hour at 2 GB an hour
        QVERIFY(alerts.bodies.isEmpty());

        // The save reports false, yet the switch takes effect for the run.
        QVERIFY(QCoro::waitFor(history.savePaceAlert(true)) == false); // no settings store here
        QVERIFY(history.paceAlert());
        readFor(4, 2'000'000'000 / 240);
        QCOMPARE(alerts.bodies.size(), 1);
        QVERIFY2(alerts.bodies[0].startsWith(QStringLiteral("1.")), qPrintable(alerts.bodies[0]));
        // Five more minutes at the same high pace must add no second alert.
        readFor(20, 2'000'000'000 / 240);
        QCOMPARE(alerts.bodies.size(), 1);
    }
};

// A core application without a display is enough here. The moc file is included below because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestHistoryRecorder)
#include "test_history_recorder.moc"
