// A dropped session logged in again over the zone simulator, with the real controller and
// services: the drop, the cases where it must not log in, the backoff, and the reading at
// once after a wake-up.
#include "controller_stack.h"
#include "hotspot_sim.h"
#include "providers/stay_online.h"

#include <QSignalSpy>
#include <QTest>

namespace {
const QString code = QStringLiteral("VXKQTP");

struct Zone {
    Zone() {
        HotspotSim::User voucher = HotspotSim::User::voucher(code);
        voucher.limitUptimeSeconds = 3600;
        sim.addUser(voucher);
        HotspotSim::User shortOne = HotspotSim::User::voucher(QStringLiteral("VXSHRT"));
        shortOne.limitUptimeSeconds = 10;
        sim.addUser(shortOne);
        sim.addUser({QStringLiteral("rindra"), QStringLiteral("pw-membre"),
                     QStringLiteral("default"), std::nullopt, std::nullopt, QString()});
        QVERIFY(sim.listenHttp());
        stack = std::make_unique<ControllerStack>(
            localZone(QStringLiteral("127.0.0.1:%1").arg(sim.httpPort())));
        online = std::make_unique<StayOnline>(stack->controller.get(), &wake, &stack->alerts,
                                              stack->storage.get());
        online->backoff = {1ms, 2ms, 3ms};
        online->backoffRepeat = 4ms;
    }
    SessionController* controller() { return stack->controller.get(); }
    bool login(const QString& user) {
        return QCoro::waitFor(controller()->account()->login(user, user, true)).success;
    }
    void read() { QCoro::waitFor(controller()->monitor()->refresh()); }
    void drop(const QString& user) { QVERIFY(sim.removeSession(sim.session(user)->id)); }

    HotspotSim sim;
    std::unique_ptr<ControllerStack> stack;
    WakeWatch wake;
    std::unique_ptr<StayOnline> online;
};
} // namespace

class TestRelogin : public QObject {
    Q_OBJECT
private slots:
    void droppedSessionIsLoggedInAgain();
    void rememberedMemberIsLoggedInAgain();
    void notLoggedInAgain_data();
    void notLoggedInAgain();
    void refusalStopsWithTheRoutersReason();
    void failedAttemptsBackOff();
    void backoffSteps();
    void wakeReadsAtOnce();
};

void TestRelogin::droppedSessionIsLoggedInAgain() {
    Zone zone;
    QVERIFY(zone.login(code));
    QVERIFY(zone.controller()->monitor()->snapshot()->connected);
    QSignalSpy finished(zone.online.get(), &StayOnline::finished);
    zone.drop(code);
    zone.read();
    QVERIFY(zone.online->isReconnecting());
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(zone.sim.hasSession(code));
    QVERIFY(zone.controller()->monitor()->snapshot()->connected);
    QCOMPARE(zone.stack->alerts.titles, QStringList{QStringLiteral("Reconnecté")});
    // Told once per drop: a second drop, a second notice.
    zone.drop(code);
    zone.read();
    QTRY_COMPARE(finished.count(), 2);
    QCOMPARE(zone.stack->alerts.titles.size(), 2);
}

void TestRelogin::rememberedMemberIsLoggedInAgain() {
    Zone zone;
    const QString member = QStringLiteral("rindra");
    QVERIFY(
        QCoro::waitFor(zone.stack->storage->saveMemberLogin(member, QStringLiteral("pw-membre"))));
    QVERIFY(QCoro::waitFor(
                zone.controller()->account()->login(member, QStringLiteral("pw-membre"), false))
                .success);
    QSignalSpy finished(zone.online.get(), &StayOnline::finished);
    zone.drop(member);
    zone.read();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(zone.sim.hasSession(member));
    QCOMPARE(zone.stack->alerts.titles, QStringList{QStringLiteral("Reconnecté")});
}

void TestRelogin::notLoggedInAgain_data() {
    QTest::addColumn<QString>("why");
    QTest::newRow("logged out") << "logout";
    QTest::newRow("used up") << "used up";
    QTest::newRow("switched off") << "off";
    QTest::newRow("no session had") << "none";
    QTest::newRow("member, password not kept") << "member";
}

void TestRelogin::notLoggedInAgain() {
    QFETCH(QString, why);
    Zone zone;
    QSignalSpy attempts(zone.online.get(), &StayOnline::attemptStarted);
    const QString user = why == QLatin1String("used up")  ? QStringLiteral("VXSHRT")
                         : why == QLatin1String("member") ? QStringLiteral("rindra")
                                                          : code;
    if (why == QLatin1String("member"))
        QVERIFY(QCoro::waitFor(
                    zone.controller()->account()->login(user, QStringLiteral("pw-membre"), false))
                    .success);
    else
        QVERIFY(zone.login(user));
    if (why == QLatin1String("member")) {
        zone.drop(user);
        zone.read();
    } else if (why == QLatin1String("logout")) {
        QVERIFY(QCoro::waitFor(zone.controller()->account()->logout()).success);
    } else if (why == QLatin1String("used up")) {
        zone.sim.advance(std::chrono::seconds(10)); // the router ends it at its limit
        zone.read();
        QVERIFY(zone.controller()->account()->voucherExpired());
    } else if (why == QLatin1String("off")) {
        QVERIFY(QCoro::waitFor(zone.online->setEnabled(false)));
        zone.drop(code);
        zone.read();
    } else {
        // The voucher is remembered from an earlier run, whose session is gone: the program
        // had no session to lose, and waits for the user.
        zone.drop(code);
        ControllerStack later(localZone(QStringLiteral("127.0.0.1:%1").arg(zone.sim.httpPort())),
                              zone.stack->dir.filePath(QStringLiteral("settings.ini")));
        QCOMPARE(later.controller->account()->voucher(), code);
        StayOnline online(later.controller.get(), nullptr, &later.alerts, later.storage.get());
        online.backoff = {1ms};
        QSignalSpy laterAttempts(&online, &StayOnline::attemptStarted);
        QCoro::waitFor(later.controller->monitor()->refresh());
        QTest::qWait(50);
        QCOMPARE(laterAttempts.count(), 0);
    }
    QTest::qWait(50);
    QCOMPARE(attempts.count(), 0);
    QVERIFY(!zone.online->isReconnecting());
    QVERIFY(!zone.sim.hasSession(user));
    QVERIFY(zone.stack->alerts.titles.filter(QStringLiteral("Reconn")).isEmpty());
}

void TestRelogin::refusalStopsWithTheRoutersReason() {
    Zone zone;
    QVERIFY(zone.login(code));
    QSignalSpy finished(zone.online.get(), &StayOnline::finished);
    QSignalSpy attempts(zone.online.get(), &StayOnline::attemptStarted);
    // Another device took the voucher meanwhile: the router refuses it here.
    zone.drop(code);
    QVERIFY(zone.sim.openSession(code, QHostAddress(QStringLiteral("127.0.0.9"))));
    zone.read();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(attempts.count(), 1);
    QCOMPARE(zone.stack->alerts.titles.last(), QStringLiteral("Reconnexion impossible"));
    // The reason, as a manual login would show it.
    QCOMPARE(zone.stack->alerts.bodies.last(),
             zone.controller()->settings()->text("login_session_limit"));
    QTest::qWait(50);
    QCOMPARE(attempts.count(), 1); // no further attempt after a refusal
    zone.read();
    QTest::qWait(20);
    QCOMPARE(attempts.count(), 1);
}

void TestRelogin::failedAttemptsBackOff() {
    Zone zone;
    QVERIFY(zone.login(code));
    zone.stack->login.requestTimeout = 200ms;
    zone.stack->status.requestTimeout = 200ms;
    zone.online->backoff = {50ms, 2ms, 3ms};
    QSignalSpy attempts(zone.online.get(), &StayOnline::attemptStarted);
    QSignalSpy finished(zone.online.get(), &StayOnline::finished);
    zone.drop(code);
    zone.read();
    QVERIFY(zone.online->isReconnecting());
    zone.sim.setWebRefused(true); // then the router cannot be reached for a while
    QTRY_VERIFY(attempts.count() >= 4);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(zone.stack->alerts.titles.size(), 0); // nothing told while it keeps trying
    zone.sim.setWebRefused(false);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(zone.sim.hasSession(code));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(attempts.at(i).first().toInt(), i + 1);
}

void TestRelogin::backoffSteps() {
    Zone zone;
    StayOnline defaults(zone.controller(), nullptr, nullptr, zone.stack->storage.get());
    const QList<qint64> expected{5000, 15000, 60000, 300000, 300000};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(qint64(defaults.delayAfter(i).count()), expected.at(i));
}

void TestRelogin::wakeReadsAtOnce() {
    Zone zone;
    zone.controller()->monitor()->pollInterval = std::chrono::minutes(10);
    zone.controller()->monitor()->startPolling();
    zone.read();
    QVERIFY(!zone.controller()->monitor()->snapshot()->connected);
    QVERIFY(zone.sim.openSession(code));
    emit zone.wake.woke(WakeWatch::Cause::Resume);
    QTRY_VERIFY(zone.controller()->monitor()->snapshot()->connected);
    QVERIFY(zone.sim.removeSession(zone.sim.session(code)->id));
    emit zone.wake.woke(WakeWatch::Cause::NetworkChange);
    QTRY_VERIFY(!zone.controller()->monitor()->snapshot()->connected);
}

QTEST_GUILESS_MAIN(TestRelogin)
#include "test_relogin.moc"
