// What the notification-area icon and the floating widget show: the state, the tooltip in
// each state and the time left counted down between two readings.

#include "desktop/desktop_status.h"
#include "desktop/session_countdown.h"
#include "event_loop_checker.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono;
using State = DesktopStatus::State;

class TestDesktopStatus : public QObject {
    Q_OBJECT

private slots:
    void stateFromTheReading_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("secondsLeft"); // -1: unknown
        QTest::addColumn<State>("state");
        QTest::newRow("no session") << false << 3000 << State::NotConnected;
        QTest::newRow("plenty left") << true << 601 << State::Connected;
        QTest::newRow("ten minutes left") << true << 600 << State::TimeLow;
        QTest::newRow("nothing left") << true << 0 << State::TimeLow;
        QTest::newRow("time left unknown") << true << -1 << State::Connected;
    }
    void stateFromTheReading() {
        QFETCH(bool, connected);
        QFETCH(int, secondsLeft);
        QFETCH(State, state);
        const std::optional<Duration> left =
            secondsLeft < 0 ? std::nullopt : std::optional<Duration>(seconds(secondsLeft));
        QCOMPARE(DesktopStatus::stateFor(connected, left), state);
        // With the router away a session read before is last known, whatever its time left;
        // no session stays no session.
        QCOMPARE(DesktopStatus::stateFor(connected, left, true),
                 connected ? State::LastKnown : State::NotConnected);
    }

    void tooltipPerState_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<State>("state");
        QTest::addColumn<int>("secondsLeft"); // -1: unknown
        QTest::addColumn<qint64>("bytes");    // -1: unknown
        QTest::addColumn<QString>("tooltip");
        // Minutes are rounded down, as every time left: 42 min 30 s is 42 min.
        QTest::newRow("fr connected")
            << "fr" << State::Connected << 2550 << qint64(265'232'000)
            << QString::fromUtf8("Vorla Wifi — Connecté\nRestant : 42 min\nDonnées : 252.9 Mo");
        QTest::newRow("fr 59 min 57 s is not an hour")
            << "fr" << State::Connected << 3597 << qint64(0)
            << QString::fromUtf8("Vorla Wifi — Connecté\nRestant : 59 min\nDonnées : 0 o");
        QTest::newRow("fr time low")
            << "fr" << State::TimeLow << 598 << qint64(1'500)
            << QString::fromUtf8(
                   "Vorla Wifi — Expiration imminente\nRestant : 9 min\nDonnées : 1.5 Ko");
        QTest::newRow("fr not connected") << "fr" << State::NotConnected << -1 << qint64(-1)
                                          << QString::fromUtf8("Vorla Wifi — Déconnecté");
        QTest::newRow("en connected, figures unknown")
            << "en" << State::Connected << -1 << qint64(-1)
            << QString::fromUtf8("Vorla Wifi — Connected\nLeft: —\nData: —");
        QTest::newRow("en time low")
            << "en" << State::TimeLow << 60 << qint64(0)
            << QString::fromUtf8("Vorla Wifi — Session expiring soon\nLeft: 1 min\nData: 0 o");
        QTest::newRow("en over an hour")
            << "en" << State::Connected << 5000 << qint64(0)
            << QString::fromUtf8("Vorla Wifi — Connected\nLeft: 1 h 23 min\nData: 0 o");
        QTest::newRow("en last seconds")
            << "en" << State::TimeLow << 59 << qint64(0)
            << QString::fromUtf8("Vorla Wifi — Session expiring soon\nLeft: < 1 min\nData: 0 o");
        QTest::newRow("mg not connected") << "mg" << State::NotConnected << -1 << qint64(-1)
                                          << QString::fromUtf8("Vorla Wifi — Tsy mifandray");
    }
    void tooltipPerState() {
        QFETCH(QString, language);
        QFETCH(State, state);
        QFETCH(int, secondsLeft);
        QFETCH(qint64, bytes);
        QFETCH(QString, tooltip);
        const std::optional<Duration> left =
            secondsLeft < 0 ? std::nullopt : std::optional<Duration>(seconds(secondsLeft));
        const std::optional<qint64> data = bytes < 0 ? std::nullopt : std::optional<qint64>(bytes);
        QCOMPARE(DesktopStatus::tooltipFor(state, left, data, language), tooltip);
    }

    // The router away: the state says so (not "Expiration imminente" from a reading
    // taken before), and the figures are given as of their reading; a session without a
    // time limit says unlimited.
    void tooltipOfALastKnownOrUnlimitedSession() {
        QCOMPARE(DesktopStatus::tooltipFor(State::LastKnown, seconds(598), 1'500, "fr", false,
                                           QStringLiteral("12:03")),
                 QString::fromUtf8("Vorla Wifi — Le routeur de la zone est injoignable\n"
                                   "dernière lecture 12:03\nRestant : 9 min\nDonnées : 1.5 Ko"));
        QCOMPARE(DesktopStatus::tooltipFor(State::Connected, std::nullopt, 0, "en", true),
                 QString::fromUtf8("Vorla Wifi — Connected\nLeft: Unlimited\nData: 0 o"));
        QCOMPARE(DesktopStatus::tooltipFor(State::Connected, std::nullopt, 0, "mg", true),
                 QString::fromUtf8("Vorla Wifi — Mifandray\nSisa: Tsy voafetra\nData: 0 o"));
    }

    void dataUsedIsBothDirections() {
        SessionSnapshot reading;
        QCOMPARE(DesktopStatus::dataUsed(reading), std::nullopt);
        reading.bytesIn = 1000;
        QCOMPARE(DesktopStatus::dataUsed(reading), std::optional<qint64>(1000));
        reading.bytesOut = 24;
        QCOMPARE(DesktopStatus::dataUsed(reading), std::optional<qint64>(1024));
    }

    // Between readings the time left goes down with the clock, in whole seconds, and stops
    // at zero; a new reading sets it again, an absent one stops it.
    void countdownBetweenReadings() {
        auto now = steady_clock::time_point(hours(1));
        SessionCountdown countdown;
        countdown.setSteadyNow([&] { return now; });
        countdown.tickInterval = milliseconds(5);
        QSignalSpy ticks(&countdown, &SessionCountdown::ticked);

        countdown.setReading(seconds(90));
        QCOMPARE(countdown.timeLeft(), std::optional<Duration>(seconds(90)));
        // Less the whole seconds gone, as the window counts: the two never differ.
        now += milliseconds(2500);
        QCOMPARE(countdown.timeLeft(), std::optional<Duration>(seconds(88)));
        now += milliseconds(500);
        QCOMPARE(countdown.timeLeft(), std::optional<Duration>(seconds(87)));
        QTRY_VERIFY(ticks.size() >= 2);
        now += minutes(5);
        QCOMPARE(countdown.timeLeft(), std::optional<Duration>(Duration::zero()));

        countdown.setReading(seconds(600));
        QCOMPARE(countdown.timeLeft(), std::optional<Duration>(seconds(600)));
        countdown.setReading(std::nullopt);
        QCOMPARE(countdown.timeLeft(), std::nullopt);
        ticks.clear();
        // Long enough that a countdown still running would have ticked several times.
        EventLoopChecker loop(countdown.tickInterval);
        QTRY_VERIFY(loop.ticks() >= 4);
        QCOMPARE(ticks.size(), 0);
    }

    // The countdown wakes when what it shows changes: the whole seconds shown go down as
    // each second since the reading ends, and whole minutes rounded down change when those
    // fall to 59 s past a minute (1 min 59 s is the first "1 min").
    void countdownWakesAtItsStep_data() {
        QTest::addColumn<int>("leftMs"); // the reading's whole seconds less the time gone
        QTest::addColumn<int>("stepSeconds");
        QTest::addColumn<int>("markSeconds"); // -1: none
        QTest::addColumn<int>("waitMs");      // -1: none
        QTest::newRow("second, mid-second") << 90'300 << 1 << -1 << 300;
        QTest::newRow("second, on the second") << 90'000 << 1 << -1 << 1'000;
        QTest::newRow("second, the last one") << 500 << 1 << -1 << 500;
        QTest::newRow("minute, 2 min 5.5 s") << 125'500 << 60 << -1 << 6'500;
        QTest::newRow("minute, on 2 min") << 120'000 << 60 << -1 << 1'000;
        QTest::newRow("minute, 10 min 0.5 s") << 600'500 << 60 << -1 << 1'500;
        QTest::newRow("minute, in the last one") << 59'000 << 60 << -1 << -1;
        QTest::newRow("nothing left") << 0 << 1 << -1 << -1;
        // The ten-minute mark comes between two minutes: 10 min 0 s is time low already.
        QTest::newRow("minute, the ten-minute mark") << 601'200 << 60 << 600 << 1'200;
        QTest::newRow("minute, past the mark") << 600'000 << 60 << 600 << 1'000;
        QTest::newRow("minute, the mark farther than a minute") << 725'000 << 60 << 600 << 6'000;
        QTest::newRow("only the mark ahead") << 601'000 << 3600 << 600 << 1'000;
    }
    void countdownWakesAtItsStep() {
        QFETCH(int, leftMs);
        QFETCH(int, stepSeconds);
        QFETCH(int, markSeconds);
        QFETCH(int, waitMs);
        const std::optional<seconds> mark =
            markSeconds < 0 ? std::nullopt : std::optional<seconds>(seconds(markSeconds));
        const std::optional<Duration> wait =
            SessionCountdown::untilNextStep(milliseconds(leftMs), seconds(stepSeconds), mark);
        QCOMPARE(wait, waitMs < 0 ? std::nullopt : std::optional<Duration>(milliseconds(waitMs)));
    }
};

QTEST_GUILESS_MAIN(TestDesktopStatus)
#include "test_desktop_status.moc"
