// When a session gone at a reading had run out: the time left against the time since the
// last reading (at least a poll), the data left against the traffic the last readings saw
// or the profile's rate limit lets through.
#include "providers/session_end_watch.h"

#include <QTest>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {
const QDateTime kStart(QDate(2030, 1, 1), QTime(12, 0));
}

class SessionEndWatchTest : public QObject {
    Q_OBJECT

private slots:
    void ranOut_data() {
        QTest::addColumn<qint64>("timeLeft");  // -1: not given
        QTest::addColumn<qint64>("bytesLeft"); // -1: no data limit
        QTest::addColumn<QString>("rateLimit");
        QTest::addColumn<int>("secondsToGone");
        QTest::addColumn<bool>("ranOut");
        QTest::newRow("time: a poll left") << 15LL << -1LL << "" << 3 << true;
        QTest::newRow("time: more than a poll") << 16LL << -1LL << "" << 15 << false;
        QTest::newRow("time: a late reading") << 40LL << -1LL << "" << 40 << true;
        QTest::newRow("time: unknown") << -1LL << -1LL << "" << 15 << false;
        // The traffic seen between the first two readings: 1 MB in 10 s.
        QTest::newRow("data: less than the traffic seen")
            << -1LL << 1'400'000LL << "" << 15 << true;
        QTest::newRow("data: more than the traffic seen")
            << -1LL << 1'600'000LL << "" << 15 << false;
        QTest::newRow("data: within the rate limit")
            << -1LL << 10'000'000LL << "2M/4M 4M/8M 1M/2M 16/16" << 15 << true;
        QTest::newRow("data: beyond the rate limit")
            << -1LL << 20'000'000LL << "2M/4M" << 15 << false;
        QTest::newRow("data: none left") << -1LL << 0LL << "" << 15 << true;
    }
    void ranOut() {
        QFETCH(qint64, timeLeft);
        QFETCH(qint64, bytesLeft);
        QFETCH(QString, rateLimit);
        QFETCH(int, secondsToGone);
        QFETCH(bool, ranOut);
        SessionSnapshot reading{.connected = true, .user = QStringLiteral("VC-1")};
        if (!rateLimit.isEmpty())
            reading.rateLimit = rateLimit;
        SessionEndWatch watch;
        if (bytesLeft >= 0) {
            reading.bytesIn = 100'000;
            reading.bytesOut = 900'000;
            watch.sessionRead(reading, kStart.addSecs(-10));
            reading.bytesIn = 200'000;
            reading.bytesOut = 1'800'000;
            reading.limitBytesTotal = 2'000'000 + bytesLeft;
        }
        if (timeLeft >= 0)
            reading.sessionTimeLeft = seconds(timeLeft);
        watch.sessionRead(reading, kStart);
        QCOMPARE(watch.ranOut(kStart.addSecs(secondsToGone), 15s), ranOut);
        watch.reset();
        QVERIFY(!watch.ranOut(kStart.addSecs(secondsToGone), 15s));
    }

    // Traffic of another session (a new login, counters from zero) says nothing of the rate.
    void countersStartingAgainGiveNoRate() {
        SessionSnapshot reading{.connected = true,
                                .user = QStringLiteral("VC-1"),
                                .bytesIn = 5'000'000,
                                .bytesOut = 5'000'000};
        SessionEndWatch watch;
        watch.sessionRead(reading, kStart.addSecs(-15));
        reading.bytesIn = 100;
        reading.bytesOut = 100;
        reading.limitBytesTotal = 1'000'000;
        watch.sessionRead(reading, kStart);
        QVERIFY(!watch.ranOut(kStart.addSecs(15), 15s));
    }

    void rateLimits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("bytesPerSecond"); // -1: none
        QTest::newRow("rx/tx") << "2M/4M" << 750'000.0;
        QTest::newRow("one rate for both") << "512k" << 128'000.0;
        QTest::newRow("bits, with bursts") << "1000/3000 2000/6000 800/2400 10/10" << 500.0;
        QTest::newRow("fractions, gigabits") << "1.5M/1G" << 125'187'500.0;
        QTest::newRow("empty") << "" << -1.0;
        QTest::newRow("not a rate") << "fast/slow" << -1.0;
        QTest::newRow("three rates") << "1M/2M/3M" << -1.0;
    }
    void rateLimits() {
        QFETCH(QString, text);
        QFETCH(double, bytesPerSecond);
        const std::optional<double> rate = SessionEndWatch::rateLimitBytesPerSecond(text);
        QCOMPARE(rate.has_value(), bytesPerSecond >= 0);
        if (rate)
            QCOMPARE(*rate, bytesPerSecond);
    }
};

QTEST_GUILESS_MAIN(SessionEndWatchTest)
#include "test_session_end_watch.moc"
