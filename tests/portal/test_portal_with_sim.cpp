/*
 * Runs the login, status and logout classes together against a simulated router, where the tests
 * above feed single pages. Each test first sets up users and sessions in the simulator, then
 * starts its HTTP side and builds a parser and a portal on one network manager. Results are
 * checked from both ends: what the client returns, and what the simulator holds as sessions. Time
 * and traffic are moved by calls to the simulator, so hours of use need no waiting.
 */
#include "data/sources/hotspot_login.h"
#include "data/sources/hotspot_status_parser.h"

#include "hotspot_sim.h"
#include "log_capture.h"

#include <QNetworkAccessManager>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;

namespace {
// -1 stands for an absent duration, so it cannot be confused with an uptime of zero.
qint64 seconds(const std::optional<Duration>& d) {
    return d ? std::chrono::duration_cast<std::chrono::seconds>(*d).count() : -1;
}
} // namespace

// The portal classes against the zone simulator, over real HTTP on loopback.
class PortalWithSimTest : public QObject {
    Q_OBJECT

private slots:
    void voucherLoginStatusAndLogout();
    void refusedLoginSaysWhy_data();
    void refusedLoginSaysWhy();
};

void PortalWithSimTest::voucherLoginStatusAndLogout() {
    const QString code = QStringLiteral("7Q4K9X");
    HotspotSim sim;
    HotspotSim::User voucher = HotspotSim::User::voucher(code);
    // 10800 s; the time left checked further down is this less the uptime.
    voucher.limitUptimeSeconds = 3 * 3600;
    sim.addUser(voucher);
    // A precondition for the "http-chap" check below: without CHAP on the router the login could
    // not go that way.
    QVERIFY(sim.chapEnabled());
    QVERIFY(sim.listenHttp());
    const QString gateway = QStringLiteral("127.0.0.1:%1").arg(sim.httpPort());

    QNetworkAccessManager http;
    HotspotStatusParser status(&http);
    // The portal gets a pointer to the parser and both get one to the manager, so they are
    // declared in this order and destroyed in reverse.
    HotspotLogin portal(&http, &status);
    // Shortens the wait between checks so the test does not sit through the default pause.
    portal.verifyPause = 1ms;

    // Right after the login the router shows an uptime of "0s": still a session.
    const HotspotLoginResult login = QCoro::waitFor(portal.login(gateway, code, code));
    QCOMPARE(login, (HotspotLoginResult{true, code, QStringLiteral("OK — ") + code}));
    const auto session = sim.session(code);
    QVERIFY(session);
    QCOMPARE(session->loginBy, QStringLiteral("http-chap"));

    // 7200 + 420 + 14 = 7634 s of uptime, which leaves 10800 - 7634 = 3166 s.
    sim.advance(2h + 7min + 14s);
    // 3.5 MiB in and 20 KiB out. Both are round in binary units, so exact equality can be asked
    // for below even though the figures pass through the text of a page.
    QVERIFY(sim.addTraffic(code, 3 * 1024 * 1024 + 512 * 1024, 20 * 1024));
    const HotspotStatus page = QCoro::waitFor(status.fetch(gateway));
    QVERIFY(page.connected);
    QCOMPARE(page.user, std::optional<QString>(code));
    QCOMPARE(seconds(page.uptime), 7634);
    QCOMPARE(seconds(page.timeLeft), 3 * 3600 - 7634);
    QCOMPARE(page.bytesIn, std::optional<qint64>(3 * 1024 * 1024 + 512 * 1024));
    QCOMPARE(page.bytesOut, std::optional<qint64>(20 * 1024));

    const HotspotLoginResult logout = QCoro::waitFor(portal.logout(gateway));
    QCOMPARE(logout, (HotspotLoginResult{true, std::nullopt, QStringLiteral("logged_out")}));
    QVERIFY(!sim.hasSession(code));
    // The router still answers after the logout, so this is failure() and not unreachable().
    QCOMPARE(QCoro::waitFor(status.fetch(gateway)), HotspotStatus::failure());
}

void PortalWithSimTest::refusedLoginSaysWhy_data() {
    using Reason = HotspotLoginRefusal::Reason;
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("key");
    // Kept as an int, so the enum needs no meta type declaration in this file.
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("text");
    // The voucher exists as VXQ4K9. Case matters to the router, so this is an unknown user and not
    // a session limit, although the real one is in use.
    QTest::newRow("typed in lower case")
        << "vxq4k9"
        << "login_invalid" << int(Reason::InvalidCredentials) << "invalid username or password";
    QTest::newRow("time used up") << "VXUSED"
                                  << "login_uptime_limit" << int(Reason::UptimeLimit)
                                  << "user VXUSED has reached uptime limit";
    QTest::newRow("data used up") << "VXDATA"
                                  << "login_traffic_limit" << int(Reason::TrafficLimit)
                                  << "user VXDATA has reached traffic limit";
    QTest::newRow("in use on another device") << "VXQ4K9"
                                              << "login_session_limit" << int(Reason::SessionLimit)
                                              << "no more sessions are allowed for user VXQ4K9";
}

void PortalWithSimTest::refusedLoginSaysWhy() {
    QFETCH(QString, code);
    QFETCH(QString, key);
    QFETCH(int, reason);
    QFETCH(QString, text);
    HotspotSim sim;
    sim.addUser(HotspotSim::User::voucher(QStringLiteral("VXQ4K9")));
    HotspotSim::User used = HotspotSim::User::voucher(QStringLiteral("VXUSED"));
    used.limitUptimeSeconds = 660;
    sim.addUser(used);
    HotspotSim::User data = HotspotSim::User::voucher(QStringLiteral("VXDATA"));
    data.limitBytesTotal = 1'000'000;
    sim.addUser(data);
    // Another loopback address than the client's own, so these sessions belong to a different
    // device and the client is not already logged in.
    const QHostAddress elsewhere(QStringLiteral("127.0.0.7"));
    QVERIFY(sim.openSession(QStringLiteral("VXUSED"), elsewhere));
    // Uses up exactly the 660 s of VXUSED. The other two sessions are opened afterwards, so this
    // time does not count for them.
    sim.advance(660s);
    QVERIFY(sim.openSession(QStringLiteral("VXDATA"), elsewhere));
    // 100000 + 900000 reaches the limit of 1000000 exactly; the limit is on the sum of both
    // directions.
    QVERIFY(sim.addTraffic(QStringLiteral("VXDATA"), 100'000, 900'000));
    // Left open on purpose: it takes the voucher's only place, so the login from here is one
    // session too many.
    QVERIFY(sim.openSession(QStringLiteral("VXQ4K9"), elsewhere));
    QVERIFY(sim.listenHttp());
    const QString gateway = QStringLiteral("127.0.0.1:%1").arg(sim.httpPort());

    QNetworkAccessManager http;
    HotspotStatusParser status(&http);
    HotspotLogin portal(&http, &status);
    portal.verifyPause = 1ms;
    LogCapture log;
    const HotspotLoginResult result = QCoro::waitFor(portal.login(gateway, code, code));

    QVERIFY(!result.success);
    // The message is a key for the kind of refusal; the router's own words are kept apart in
    // refusal->text.
    QCOMPARE(result.message, key);
    QVERIFY(result.refusal);
    QCOMPARE(int(result.refusal->reason), reason);
    QCOMPARE(result.refusal->text, text);
    // The router's text names the voucher: the log says only what kind of refusal it was.
    QVERIFY(log.contains(QStringLiteral(", motif ")));
    for (const QString& line : log.lines()) {
        // The simulator logs into the same capture and may name its users, so its lines are left
        // out. The match ignores case because one row types the code in lower case.
        if (!line.startsWith(QLatin1String("HotspotSim"))) // the router's own log
            QVERIFY2(!line.contains(code, Qt::CaseInsensitive), qPrintable(line));
    }
}

QTEST_GUILESS_MAIN(PortalWithSimTest)
#include "test_portal_with_sim.moc"
