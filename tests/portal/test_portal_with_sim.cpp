#include "data/sources/hotspot_login.h"
#include "data/sources/hotspot_status_parser.h"

#include "hotspot_sim.h"

#include <QNetworkAccessManager>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;

namespace {
qint64 seconds(const std::optional<Duration>& d) {
    return d ? std::chrono::duration_cast<std::chrono::seconds>(*d).count() : -1;
}
} // namespace

// The portal classes against the zone simulator, over real HTTP on loopback.
class PortalWithSimTest : public QObject {
    Q_OBJECT

private slots:
    void voucherLoginStatusAndLogout();
};

void PortalWithSimTest::voucherLoginStatusAndLogout() {
    const QString code = QStringLiteral("7Q4K9X");
    HotspotSim sim;
    HotspotSim::User voucher = HotspotSim::User::voucher(code);
    voucher.limitUptimeSeconds = 3 * 3600;
    sim.addUser(voucher);
    QVERIFY(sim.chapEnabled());
    QVERIFY(sim.listenHttp());
    const QString gateway = QStringLiteral("127.0.0.1:%1").arg(sim.httpPort());

    QNetworkAccessManager http;
    HotspotStatusParser status(&http);
    HotspotLogin portal(&http, &status);
    portal.verifyPause = 1ms;

    // Right after the login the router shows an uptime of "0s": still a session.
    const HotspotLoginResult login = QCoro::waitFor(portal.login(gateway, code, code));
    QCOMPARE(login, (HotspotLoginResult{true, code, QStringLiteral("OK — ") + code}));
    const auto session = sim.session(code);
    QVERIFY(session);
    QCOMPARE(session->loginBy, QStringLiteral("http-chap"));

    sim.advance(2h + 7min + 14s);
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
    QCOMPARE(QCoro::waitFor(status.fetch(gateway)), HotspotStatus::failure());
}

QTEST_GUILESS_MAIN(PortalWithSimTest)
#include "test_portal_with_sim.moc"
