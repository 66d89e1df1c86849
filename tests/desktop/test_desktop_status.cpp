// What the notification-area icon and the floating widget show: the state, the tooltip in
// each state, and the session countdown they and the home screen follow between readings.

#include "desktop/desktop_status.h"
#include "providers/session_countdown.h"
#include "test_clock.h"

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

    // Between readings the figures follow the clock in whole seconds since the reading: the
    // time left goes down (rounded down, never below zero), the session time and the share
    // used go up; a late wake catches up at once, in one change, not one per second.
    void countdownFollowsTheClock() {
        TestClock clock;
        SessionCountdown countdown;
        countdown.setDemand(this, SessionCountdown::Resolution::Seconds);
        SessionSnapshot reading;
        reading.connected = true;
        reading.uptime = seconds(900);
        reading.sessionTimeLeft = milliseconds(2'700'700); // 45 min 0.7 s
        countdown.setReading(reading, clock.now());
        QCOMPARE(countdown.timeLeft(), std::optional<Duration>(seconds(2700)));
        QCOMPARE(countdown.usagePercent(), std::optional<double>(25.0));
        QVERIFY(countdown.nextWake());

        clock.advance(milliseconds(2500));
        QCOMPARE(countdown.timeLeft(), std::optional<Duration>(seconds(2698)));
        QCOMPARE(countdown.live()->uptime, std::optional<Duration>(seconds(902)));
        QCOMPARE(countdown.at(), clock.now().addMSecs(-500));

        QSignalSpy changes(&countdown, &SessionCountdown::liveChanged);
        QSignalSpy shares(&countdown, &SessionCountdown::usagePercentChanged);
        clock.advance(seconds(900));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(shares.size(), 1);
        QCOMPARE(countdown.timeLeft(), std::optional<Duration>(seconds(1798)));
        QCOMPARE(countdown.usagePercent(), std::optional<double>(1802.0 / 3600 * 100));

        clock.advance(hours(1));
        QCOMPARE(countdown.timeLeft(), std::optional<Duration>(Duration::zero()));
        QVERIFY(countdown.timeLow());

        // A new reading sets the figures again; none stops them.
        countdown.setReading(reading, clock.now());
        QCOMPARE(countdown.timeLeft(), std::optional<Duration>(seconds(2700)));
        countdown.setReading(std::nullopt, std::nullopt);
        QCOMPARE(countdown.timeLeft(), std::nullopt);
        QVERIFY(!countdown.nextWake());
    }

    // Time low from ten minutes left, the boundary included, as the seconds shown say: 10 min
    // 0.9 s shows 10 min 0 s and is low, 10 min 1 s is not until a second later; zero is low.
    void timeLowAtTheBoundary_data() {
        QTest::addColumn<int>("leftMs");
        QTest::addColumn<int>("shownSeconds");
        QTest::addColumn<bool>("low");
        QTest::addColumn<bool>("lowASecondLater");
        QTest::newRow("10 min 1 s") << 601'000 << 601 << false << true;
        QTest::newRow("10 min 0.9 s") << 600'900 << 600 << true << true;
        QTest::newRow("10 min 2 s") << 602'000 << 602 << false << false;
        QTest::newRow("0.4 s") << 400 << 0 << true << true;
        QTest::newRow("zero") << 0 << 0 << true << true;
    }
    void timeLowAtTheBoundary() {
        QFETCH(int, leftMs);
        QFETCH(int, shownSeconds);
        QFETCH(bool, low);
        QFETCH(bool, lowASecondLater);
        TestClock clock;
        SessionCountdown countdown;
        SessionSnapshot reading;
        reading.connected = true;
        reading.sessionTimeLeft = milliseconds(leftMs);
        countdown.setReading(reading, clock.now());
        QCOMPARE(countdown.timeLeft(), std::optional<Duration>(seconds(shownSeconds)));
        QCOMPARE(countdown.timeLow(), low);
        QCOMPARE(DesktopStatus::stateFor(true, countdown.timeLeft()),
                 low ? State::TimeLow : State::Connected);
        clock.advance(seconds(1));
        QCOMPARE(countdown.timeLow(), lowASecondLater);
        QCOMPARE(countdown.timeLeft(),
                 std::optional<Duration>(seconds(std::max(shownSeconds - 1, 0))));
    }

    // While the router is away the reading stands: nothing moves with the clock. With no
    // display asking, the countdown does not wake at all; a display asking again sees the
    // figures of the moment at once.
    void countdownStandsOrRestsWhenNothingMoves() {
        TestClock clock;
        SessionCountdown countdown;
        QVERIFY(!countdown.active());
        SessionSnapshot reading;
        reading.connected = true;
        reading.sessionTimeLeft = seconds(300);
        countdown.setReading(reading, clock.now());
        QVERIFY(!countdown.nextWake());

        countdown.setDemand(this, SessionCountdown::Resolution::Minutes);
        QVERIFY(countdown.active());
        QVERIFY(countdown.nextWake());
        {
            QObject widget;
            countdown.setDemand(&widget, SessionCountdown::Resolution::Seconds);
            QCOMPARE(countdown.resolution(), SessionCountdown::Resolution::Seconds);
        }
        QCOMPARE(countdown.resolution(), SessionCountdown::Resolution::Minutes);
        countdown.setDemand(this, std::nullopt);
        QVERIFY(!countdown.active());
        QVERIFY(!countdown.nextWake());

        countdown.setReading(reading, clock.now(), true);
        countdown.setDemand(this, SessionCountdown::Resolution::Seconds);
        clock.advance(seconds(90));
        QCOMPARE(countdown.timeLeft(), std::optional<Duration>(seconds(300)));
        QVERIFY(!countdown.nextWake());
        countdown.setReading(reading, clock.now());
        clock.advance(seconds(90));
        QCOMPARE(countdown.timeLeft(), std::optional<Duration>(seconds(210)));
    }

    // The countdown wakes when a figure changes as the displays show it: the long form each
    // second under an hour and at the minute above, whole minutes at the minute, the share
    // when its whole percent changes, the ten-minute mark whatever the step.
    void countdownWakesWhenAFigureShownChanges_data() {
        QTest::addColumn<int>("uptime");    // seconds; -1: unknown
        QTest::addColumn<int>("timeLeft");  // seconds; -1: unknown
        QTest::addColumn<int>("expiresIn"); // seconds from the reading; -1: no date
        QTest::addColumn<SessionCountdown::Resolution>("resolution");
        QTest::addColumn<int>("changeIn"); // whole seconds; -1: none
        using R = SessionCountdown::Resolution;
        // 59 min 58 s of session: its seconds show.
        QTest::newRow("seconds shown") << 3598 << 7200 << -1 << R::Long << 1;
        // 2 h 0 min 10 s of session and 3 h 0 min 30 s left: the time left turns to
        // 2 h 59 min first, 31 s after the reading.
        QTest::newRow("minutes shown") << 7210 << 10830 << -1 << R::Long << 31;
        // 40.47 % shown as 40 % turns to 41 % 6 s on, before either time's next minute.
        QTest::newRow("share shown") << 8135 << 11965 << -1 << R::Long << 6;
        // The icon shows whole minutes of the time left only.
        QTest::newRow("icon's minutes") << 3598 << 7230 << -1 << R::Minutes << 31;
        QTest::newRow("icon, the ten-minute mark") << 100 << 601 << -1 << R::Minutes << 1;
        QTest::newRow("icon, the last minute") << 100 << 59 << -1 << R::Minutes << -1;
        QTest::newRow("clock of seconds") << 7210 << 10830 << -1 << R::Seconds << 1;
        QTest::newRow("nothing runs") << -1 << -1 << -1 << R::Seconds << -1;
        QTest::newRow("nothing left, no session time") << -1 << 0 << -1 << R::Seconds << -1;
        // Without a time left from the router: the time to the expiry date (29 min 59.4 s).
        QTest::newRow("expiry date") << -1 << -1 << 1800 << R::Long << 1;
        QTest::newRow("expiry date, minutes") << -1 << -1 << 1800 << R::Minutes << 60;
    }
    void countdownWakesWhenAFigureShownChanges() {
        QFETCH(int, uptime);
        QFETCH(int, timeLeft);
        QFETCH(int, expiresIn);
        QFETCH(SessionCountdown::Resolution, resolution);
        QFETCH(int, changeIn);
        const QDateTime readAt(QDate(2025, 3, 5), QTime(7, 4, 10, 600));
        SessionSnapshot s;
        s.connected = true;
        if (uptime >= 0)
            s.uptime = seconds(uptime);
        if (timeLeft >= 0)
            s.sessionTimeLeft = seconds(timeLeft);
        if (expiresIn >= 0)
            s.expiresAt = readAt.addSecs(expiresIn).addMSecs(-600);
        QCOMPARE(SessionCountdown::nextChange(s, readAt, 0, resolution),
                 changeIn < 0 ? std::nullopt : std::optional<qint64>(changeIn));
    }
};

QTEST_GUILESS_MAIN(TestDesktopStatus)
#include "test_desktop_status.moc"
