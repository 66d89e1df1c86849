#include "controller_stack.h"
#include "core/localization/app_localizations.h"
#include "fake_netsh_fixture.h"
#include "hotspot_sim.h"
#include "log_capture.h"
#include "test_clock.h"

#include <QJsonArray>
#include <QTest>

using namespace std::chrono;

namespace {
const QString kHalf = QStringLiteral("50 % du temps de connexion consommé");
const QString kExpiry = QStringLiteral("Expiration imminente");
const QString kUsedUp = QStringLiteral("Temps de connexion épuisé");

ZoneConfig simZone(const HotspotSim& sim) {
    ZoneConfig zone = ZoneConfig::shipped();
    zone.gatewayIp = QStringLiteral("127.0.0.1:%1").arg(sim.httpPort());
    zone.apiPort = QString::number(sim.apiPort());
    zone.apiPassword = QStringLiteral("api-secret");
    return zone;
}

// The program's clock follows the simulator's, from a fixed start.
void followSimClock(const HotspotSim& sim) {
    const HotspotSim* router = &sim;
    testClock.emplace([router] {
        return QDateTime(QDate(2030, 1, 1), QTime(12, 0)).addSecs(router->clockSeconds());
    });
}

void startSim(HotspotSim& sim) {
    sim.setApiAccount(QStringLiteral("vorla_wifi"), QStringLiteral("api-secret"));
    sim.addProfile({QStringLiteral("hour"), QStringLiteral("2M/4M")});
    HotspotSim::User voucher =
        HotspotSim::User::voucher(QStringLiteral("VC-2041"), QStringLiteral("hour"));
    voucher.limitUptimeSeconds = 3600;
    voucher.comment = QStringLiteral("jan/15/2030 10:30:00");
    sim.addUser(voucher);
    QVERIFY(sim.listenHttp());
    QVERIFY(sim.listenApi());
}
} // namespace

class TestControllerChain : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testClock.reset(); }

    // Controller → Wi-Fi service (fake netsh) → portal login (simulator, CHAP) → refresh
    // through the simulator's RouterOS API → snapshot, alerts and saved voucher; then logout.
    void wholeChainOverLoopback() {
        HotspotSim sim;
        startSim(sim);
        FakeNetsh netsh(QJsonObject{
            {"currentSsid", "Cafe-Libre"},
            {"inRange", QJsonArray{"Vorla-WifiZone-0305550199"}},
        });
        ControllerStack stack(simZone(sim));
        stack.wifi.netshProgram = netsh.netshProgram();
        stack.wifi.regProgram = netsh.regProgram();
        SessionController& c = *stack.controller;
        LogCapture log;

        // Not on a zone network: the first network is out of range, the second joins.
        QVERIFY(QCoro::waitFor(c.wifiStep()->ensureWifiConnected()).success);
        QCOMPARE(c.wifiStep()->currentSsid(), QStringLiteral("Vorla-WifiZone-0305550199"));
        QVERIFY(c.monitor()->snapshot() && !c.monitor()->snapshot()->connected);
        // Nobody logged in and nobody to look up: nothing failed, so no warning.
        QCOMPARE(c.monitor()->apiWarning(), std::nullopt);

        const CommandResult login =
            QCoro::waitFor(c.account()->login(" VC-2041 ", "VC-2041", true));
        QVERIFY(login.success);
        QCOMPARE(login.message, QStringLiteral("OK — VC-2041"));
        QVERIFY(sim.hasSession(QStringLiteral("VC-2041")));
        QVERIFY(c.monitor()->snapshot()->connected);
        QCOMPARE(c.monitor()->snapshot()->source, QStringLiteral("rest"));
        QCOMPARE(c.monitor()->snapshot()->user, std::optional<QString>(QStringLiteral("VC-2041")));
        QCOMPARE(c.monitor()->snapshot()->profile, std::optional<QString>(QStringLiteral("hour")));
        QCOMPARE(c.monitor()->snapshot()->rateLimit,
                 std::optional<QString>(QStringLiteral("2M/4M")));
        QCOMPARE(c.monitor()->snapshot()->limitUptime, std::optional<Duration>(1h));
        QCOMPARE(c.monitor()->snapshot()->expiresAt,
                 std::optional<QDateTime>(QDateTime(QDate(2030, 1, 15), QTime(10, 30))));
        QVERIFY(!c.monitor()->apiWarning());
        QCOMPARE(c.account()->voucher(), QStringLiteral("VC-2041"));
        QCOMPARE(stack.storage->voucher(), QStringLiteral("VC-2041"));
        QCOMPARE(stack.storage->isVoucher(), std::optional<bool>(true));

        sim.advance(1800s);
        QCoro::waitFor(c.monitor()->refresh());
        QCOMPARE(c.monitor()->snapshot()->usagePercent(), std::optional<double>(50.0));
        QCOMPARE(stack.alerts.titles, QStringList{kHalf});
        QCOMPARE(stack.alerts.bodies.last(), QStringLiteral("Il vous reste 00:30:00 — VC-2041"));

        sim.advance(1500s);
        QCoro::waitFor(c.monitor()->refresh());
        QCOMPARE(c.monitor()->snapshot()->sessionTimeLeft, std::optional<Duration>(300s));
        QCOMPARE(stack.alerts.titles, (QStringList{kHalf, kExpiry}));

        // The router's API answers its login with garbage: the figures come from the status
        // page, with a warning, and the exchange log that reaches the debug log names no
        // voucher.
        sim.setApiFault(HotspotSim::ApiFault::HugeWord, HotspotSim::ApiFaultAt::LoginReply);
        QCoro::waitFor(c.monitor()->refresh());
        QCOMPARE(c.monitor()->snapshot()->source, QStringLiteral("html"));
        QVERIFY(c.monitor()->snapshot()->connected);
        QCOMPARE(c.monitor()->apiWarning(), std::optional<QString>(QStringLiteral("rest_timeout")));
        QVERIFY(log.contains(QStringLiteral("RouterosApiClient — échec ")));
        sim.setApiFault(HotspotSim::ApiFault::None);

        QCOMPARE(QCoro::waitFor(c.account()->logout()).message,
                 QStringLiteral("Déconnecté du hotspot"));
        QVERIFY(!sim.hasSession(QStringLiteral("VC-2041")));
        QCOMPARE(c.account()->voucher(), QString());
        QCOMPARE(stack.storage->voucher(), QString());
        QVERIFY(c.monitor()->snapshot() && !c.monitor()->snapshot()->connected);

        // Probing was switched off once, before anything else ran.
        const QList<QStringList> calls = netsh.calls();
        QVERIFY(!calls.isEmpty());
        QCOMPARE(calls.first().value(0), QStringLiteral("reg"));
        int probes = 0;
        for (const QStringList& call : calls)
            probes += call.contains(QStringLiteral("EnableActiveProbing"));
        QCOMPARE(probes, 1);

        // The voucher code logs in by itself: no log line may carry it, nor the API password.
        for (const QString& line : log.lines()) {
            QVERIFY2(!line.contains(QStringLiteral("VC-2041")), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("api-secret")), qPrintable(line));
        }
    }

    // For the "default" profile the shown time left is the time to the voucher's expiry:
    // the expiry alert follows it, the half alert still follows the router's figures.
    void defaultProfileFollowsTheExpiryDate_data() {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("halfBody");
        QTest::newRow("with an expiry date") << "2030-01-15 10:30:00" << QStringList{kExpiry, kHalf}
                                             << "Il vous reste 00:05:00 — member";
        QTest::newRow("without an expiry date")
            << "" << QStringList{kHalf} << "Il vous reste — — member";
    }
    void defaultProfileFollowsTheExpiryDate() {
        QFETCH(QString, comment);
        QFETCH(QStringList, titles);
        QFETCH(QString, halfBody);
        HotspotSim sim;
        startSim(sim);
        HotspotSim::User member{QStringLiteral("member"), QStringLiteral("pw")};
        member.limitUptimeSeconds = 3600;
        member.comment = comment;
        sim.addUser(member);
        ZoneConfig zone = simZone(sim);
        zone.networks.clear();
        ControllerStack stack(zone);
        testClock.emplace(QDateTime(QDate(2030, 1, 15), QTime(10, 25)));
        QVERIFY(sim.openSession(QStringLiteral("member")));
        sim.advance(1800s);

        QCoro::waitFor(stack.controller->monitor()->refresh());

        const auto& snapshot = stack.controller->monitor()->snapshot();
        QCOMPARE(snapshot->profile, std::optional<QString>(QStringLiteral("default")));
        QCOMPARE(snapshot->sessionTimeLeft, std::optional<Duration>(1800s));
        QCOMPARE(stack.alerts.titles, titles);
        QCOMPARE(stack.alerts.bodies.last(), halfBody);
    }

    void voucherExpiresWhenItsSessionEndsPastTheDate() {
        HotspotSim sim;
        startSim(sim);
        ZoneConfig zone = simZone(sim);
        zone.networks.clear();
        ControllerStack stack(zone);
        SessionController& c = *stack.controller;
        QVERIFY(sim.openSession(QStringLiteral("VC-2041")));

        testClock.emplace(QDateTime(QDate(2030, 1, 15), QTime(10, 0)));
        QCoro::waitFor(c.monitor()->refresh()); // learns the user from the status page
        QVERIFY(c.monitor()->snapshot()->connected);
        QCOMPARE(c.account()->voucher(), QStringLiteral("VC-2041"));

        sim.endSession(QStringLiteral("VC-2041"));
        QCoro::waitFor(c.monitor()->refresh());
        QVERIFY(!c.monitor()->snapshot()->connected);
        QVERIFY(!c.account()->voucherExpired()); // not yet past the date

        testClock.emplace(QDateTime(QDate(2030, 1, 15), QTime(10, 30)));
        QCoro::waitFor(c.monitor()->refresh());
        QVERIFY(c.account()->voucherExpired()); // the expiry instant itself counts as expired
    }

    // The remembered voucher is not the session's user (the session was started with
    // another code): the session is found by this computer's address and its name kept.
    void sessionUnderAnotherNameIsFollowed() {
        HotspotSim sim;
        startSim(sim);
        sim.addUser(HotspotSim::User::voucher(QStringLiteral("VC-7777")));
        ZoneConfig zone = simZone(sim);
        zone.networks.clear();
        ControllerStack stack(zone);
        QCoro::waitFor(stack.storage->saveVoucher(QStringLiteral("VC-2041")));
        QCoro::waitFor(stack.storage->saveIsVoucher(true));
        stack.controller =
            std::make_unique<SessionController>(&stack.alerts, &stack.repository, &stack.login,
                                                &stack.api, stack.storage.get(), &stack.wifi, zone);
        SessionController& c = *stack.controller;
        QVERIFY(sim.openSession(QStringLiteral("VC-7777")));

        QCoro::waitFor(c.monitor()->refresh());
        QVERIFY(c.monitor()->snapshot()->connected);
        QCOMPARE(c.monitor()->snapshot()->source, QStringLiteral("rest"));
        QCOMPARE(c.account()->voucher(), QStringLiteral("VC-7777"));
        QVERIFY(!c.account()->isVoucher());
        QCOMPARE(stack.storage->voucher(), QStringLiteral("VC-7777"));
        QVERIFY(!stack.storage->isVoucher());
        QVERIFY(!c.monitor()->apiWarning());
    }

    // Codes and passwords log a customer in by themselves: whatever the debug log says of a
    // member login, a voucher login, the refreshes and a session found under another name,
    // none of them is in it, nor the API password.
    void noCodeOrPasswordReachesTheLog() {
        HotspotSim sim;
        startSim(sim);
        sim.addUser(HotspotSim::User::voucher(QStringLiteral("VC-7777")));
        sim.addUser({QStringLiteral("rindra"), QStringLiteral("mot-de-passe-9")});
        ZoneConfig zone = simZone(sim);
        zone.networks.clear();
        ControllerStack stack(zone);
        SessionController& c = *stack.controller;
        LogCapture log;

        QVERIFY(QCoro::waitFor(c.account()->login("rindra", "mot-de-passe-9", false)).success);
        QCOMPARE(QCoro::waitFor(c.account()->logout()).message,
                 QStringLiteral("Déconnecté du hotspot"));
        QVERIFY(QCoro::waitFor(c.account()->login("VC-2041", "VC-2041", true)).success);
        QCoro::waitFor(c.monitor()->refresh());
        // The session now runs under another code: found by this computer's address.
        sim.endSession(QStringLiteral("VC-2041"));
        QVERIFY(sim.openSession(QStringLiteral("VC-7777")));
        QCoro::waitFor(c.monitor()->refresh());
        QCOMPARE(c.account()->voucher(), QStringLiteral("VC-7777"));
        QCOMPARE(stack.storage->voucher(), QStringLiteral("VC-7777"));
        QVERIFY(!c.account()->isVoucher()); // how the new name was entered is not known
        // The line of the change was written, so the check below sees it.
        QVERIFY(log.contains(QStringLiteral("nom mémorisé remplacé")));
        // A refused API login and a failing status page say what failed, still without them.
        sim.setApiFault(HotspotSim::ApiFault::HugeWord, HotspotSim::ApiFaultAt::LoginReply);
        QCoro::waitFor(c.monitor()->refresh());
        sim.setApiFault(HotspotSim::ApiFault::None);
        QVERIFY(log.contains(QStringLiteral("RouterosApiClient — échec ")));

        QVERIFY(log.lines().size() > 3);
        const QStringList secrets{"VC-2041", "VC-7777", "rindra", "mot-de-passe-9", "api-secret"};
        for (const QString& line : log.lines())
            for (const QString& secret : secrets)
                QVERIFY2(!line.contains(secret), qPrintable(line));
    }

    // The router switched off mid-session: API and pages refused. The screen keeps the
    // last figures and when they were read; the next reading that reaches it clears the state.
    void routerSwitchedOffKeepsTheLastReading() {
        HotspotSim sim;
        startSim(sim);
        ZoneConfig zone = simZone(sim);
        zone.networks.clear();
        ControllerStack stack(zone);
        SessionController& c = *stack.controller;
        QVERIFY(sim.openSession(QStringLiteral("VC-2041")));
        sim.advance(600s);
        const QDateTime readAt(QDate(2030, 1, 15), QTime(12, 3));
        testClock.emplace(readAt);
        QCoro::waitFor(c.monitor()->refresh());
        QVERIFY(c.monitor()->snapshot()->connected);
        QCOMPARE(c.monitor()->lastReadAt(), std::optional<QDateTime>(readAt));

        sim.setApiRefused(true);
        sim.setWebRefused(true);
        testClock.emplace(readAt.addSecs(60));
        QCoro::waitFor(c.monitor()->refresh());
        QVERIFY(c.monitor()->routerUnreachable());
        QVERIFY(c.monitor()->snapshot()->connected);
        QCOMPARE(c.monitor()->snapshot()->uptime, std::optional<Duration>(600s));
        QCOMPARE(c.monitor()->lastReadAt(), std::optional<QDateTime>(readAt));
        QVERIFY(!c.monitor()->error());
        QCOMPARE(c.monitor()->apiWarning(),
                 std::optional<QString>(QStringLiteral("rest_api_refused")));

        sim.setApiRefused(false);
        sim.setWebRefused(false);
        QCoro::waitFor(c.monitor()->refresh());
        QVERIFY(!c.monitor()->routerUnreachable());
        QCOMPARE(c.monitor()->lastReadAt(), std::optional<QDateTime>(readAt.addSecs(60)));
    }

    // The router removes a session the moment its voucher runs out, so no reading shows the
    // end: a session read with less left than the time until the next reading, and gone at
    // that reading, ran out. The used-up alert comes then, once, and the expired state.
    void voucherRunsOutBetweenReadings_data() {
        QTest::addColumn<int>("lastLeft");  // seconds left at the last reading with a session
        QTest::addColumn<int>("gap");       // seconds to the next reading
        QTest::addColumn<bool>("byRouter"); // else an administrator ends the session
        QTest::addColumn<bool>("usedUp");
        QTest::newRow("a rounded 100 % at the last reading") << 3 << 15 << true << true;
        QTest::newRow("less than a poll left") << 14 << 15 << true << true;
        QTest::newRow("a late reading") << 40 << 45 << true << true;
        QTest::newRow("ended early by the router's owner") << 120 << 15 << false << false;
    }
    void voucherRunsOutBetweenReadings() {
        QFETCH(int, lastLeft);
        QFETCH(int, gap);
        QFETCH(bool, byRouter);
        QFETCH(bool, usedUp);
        HotspotSim sim;
        startSim(sim);
        HotspotSim::User voucher =
            HotspotSim::User::voucher(QStringLiteral("VC-0011"), QStringLiteral("hour"));
        voucher.limitUptimeSeconds = 660;
        voucher.comment = QStringLiteral("jan/15/2030 10:30:00");
        sim.addUser(voucher);
        followSimClock(sim);
        ZoneConfig zone = simZone(sim);
        zone.networks.clear();
        ControllerStack stack(zone);
        SessionController& c = *stack.controller;
        QVERIFY(QCoro::waitFor(
                    c.account()->login(QStringLiteral("VC-0011"), QStringLiteral("VC-0011"), true))
                    .success);

        sim.advance(seconds(660 - lastLeft));
        QCoro::waitFor(c.monitor()->refresh());
        QVERIFY(c.monitor()->snapshot()->connected);
        QCOMPARE(c.monitor()->snapshot()->sessionTimeLeft,
                 std::optional<Duration>(seconds(lastLeft)));
        QVERIFY(!stack.alerts.titles.contains(kUsedUp));

        if (!byRouter)
            sim.endSession(QStringLiteral("VC-0011"));
        sim.advance(seconds(gap));
        QVERIFY(!sim.hasSession(QStringLiteral("VC-0011")));
        QCoro::waitFor(c.monitor()->refresh());
        QVERIFY(!c.monitor()->snapshot()->connected);
        QCOMPARE(c.account()->voucherExpired(), usedUp);
        QCOMPARE(stack.alerts.titles.count(kUsedUp), usedUp ? 1 : 0);
        if (usedUp)
            QCOMPARE(stack.alerts.bodies.last(),
                     QStringLiteral("La session hotspot va se terminer. — VC-0011"));

        // The next reading changes neither; a login with the same code is refused for its
        // uptime and keeps the expired state.
        QCoro::waitFor(c.monitor()->refresh());
        QCOMPARE(c.account()->voucherExpired(), usedUp);
        QCOMPARE(stack.alerts.titles.count(kUsedUp), usedUp ? 1 : 0);
        if (!usedUp)
            return;
        const CommandResult again = QCoro::waitFor(
            c.account()->login(QStringLiteral("VC-0011"), QStringLiteral("VC-0011"), true));
        QCOMPARE(again.key, QStringLiteral("login_uptime_limit"));
        QVERIFY(c.account()->voucherExpired());
    }

    // Data runs out the same way: the last reading had less left than the traffic seen
    // between the two readings before would use in the time to the next one.
    void dataRunsOutBetweenReadings() {
        HotspotSim sim;
        startSim(sim);
        sim.addProfile({QStringLiteral("open"), QString()});
        HotspotSim::User voucher =
            HotspotSim::User::voucher(QStringLiteral("VC-DATA"), QStringLiteral("open"));
        voucher.limitBytesTotal = 10'000'000;
        sim.addUser(voucher);
        followSimClock(sim);
        ZoneConfig zone = simZone(sim);
        zone.networks.clear();
        ControllerStack stack(zone);
        SessionController& c = *stack.controller;
        QVERIFY(QCoro::waitFor(
                    c.account()->login(QStringLiteral("VC-DATA"), QStringLiteral("VC-DATA"), true))
                    .success);
        for (int reading = 0; reading < 2; ++reading) {
            QVERIFY(sim.addTraffic(QStringLiteral("VC-DATA"), 400'000, 3'600'000));
            sim.advance(15s);
            QCoro::waitFor(c.monitor()->refresh());
            QVERIFY(c.monitor()->snapshot()->connected);
        }
        QVERIFY(sim.addTraffic(QStringLiteral("VC-DATA"), 0, 2'000'000)); // the router ends it
        QVERIFY(!sim.hasSession(QStringLiteral("VC-DATA")));
        sim.advance(15s);
        QCoro::waitFor(c.monitor()->refresh());
        QVERIFY(c.account()->voucherExpired());
        QCOMPARE(stack.alerts.titles.count(kUsedUp), 1);
    }

    // A refused login says why, in the interface's language; a used-up voucher leads to the
    // expired state, and a code typed in lower case is told that case matters.
    void refusedLoginSaysWhy_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("isVoucher");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("expired");
        QTest::newRow("voucher in lower case") << "vc-2041"
                                               << "vc-2041" << true << "login_case_hint" << false;
        QTest::newRow("unknown voucher") << "VC-9999"
                                         << "VC-9999" << true << "login_invalid" << false;
        QTest::newRow("member, wrong password") << "member"
                                                << "wrong" << false << "login_invalid" << false;
        QTest::newRow("voucher used up") << "VC-USED"
                                         << "VC-USED" << true << "login_uptime_limit" << true;
        QTest::newRow("voucher data used up") << "VC-FULL"
                                              << "VC-FULL" << true << "login_traffic_limit" << true;
        QTest::newRow("voucher in use elsewhere")
            << "VC-2041"
            << "VC-2041" << true << "login_session_limit" << false;
    }
    void refusedLoginSaysWhy() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, isVoucher);
        QFETCH(QString, key);
        QFETCH(bool, expired);
        HotspotSim sim;
        startSim(sim);
        sim.addUser({QStringLiteral("member"), QStringLiteral("pw")});
        HotspotSim::User used = HotspotSim::User::voucher(QStringLiteral("VC-USED"));
        used.limitUptimeSeconds = 60;
        sim.addUser(used);
        HotspotSim::User full = HotspotSim::User::voucher(QStringLiteral("VC-FULL"));
        full.limitBytesTotal = 1000;
        sim.addUser(full);
        const QHostAddress elsewhere(QStringLiteral("127.0.0.5"));
        QVERIFY(sim.openSession(QStringLiteral("VC-USED"), elsewhere));
        sim.advance(60s);
        QVERIFY(sim.openSession(QStringLiteral("VC-FULL"), elsewhere));
        QVERIFY(sim.addTraffic(QStringLiteral("VC-FULL"), 1000, 0));
        QVERIFY(sim.openSession(QStringLiteral("VC-2041"), elsewhere));
        ZoneConfig zone = simZone(sim);
        zone.networks.clear();
        ControllerStack stack(zone);
        SessionController& c = *stack.controller;

        const CommandResult result = QCoro::waitFor(c.account()->login(user, password, isVoucher));
        QVERIFY(!result.success);
        QCOMPARE(result.key, key);
        QCOMPARE(result.message, AppLocalizations::translate(QStringLiteral("fr"), key));
        QCOMPARE(c.account()->voucherExpired(), expired);
        // The expired state has a reading to stand on (before any other, one is taken), and
        // holds at the next one.
        QCOMPARE(c.monitor()->snapshot().has_value(), expired);
        QCoro::waitFor(c.monitor()->refresh());
        QCOMPARE(c.account()->voucherExpired(), expired);
        QCOMPARE(c.account()->voucher(), QString());
    }

    // The expiry remembered for one account is not another's: a member or a new voucher
    // whose session ends after an expired voucher is not shown expired.
    void expiryOfAnEarlierVoucherIsNotInherited_data() {
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("isVoucher");
        QTest::newRow("a member") << "member" << false;
        QTest::newRow("a new voucher") << "VC-NEW" << true;
    }
    void expiryOfAnEarlierVoucherIsNotInherited() {
        QFETCH(QString, next);
        QFETCH(bool, isVoucher);
        HotspotSim sim;
        startSim(sim);
        sim.addUser({QStringLiteral("member"), QStringLiteral("VC-NEW")});
        sim.addUser(HotspotSim::User::voucher(QStringLiteral("VC-NEW")));
        ZoneConfig zone = simZone(sim);
        zone.networks.clear();
        ControllerStack stack(zone);
        SessionController& c = *stack.controller;
        testClock.emplace(QDateTime(QDate(2030, 1, 15), QTime(10, 0)));
        QVERIFY(QCoro::waitFor(
                    c.account()->login(QStringLiteral("VC-2041"), QStringLiteral("VC-2041"), true))
                    .success);
        sim.endSession(QStringLiteral("VC-2041"));
        testClock.emplace(QDateTime(QDate(2030, 1, 15), QTime(10, 31)));
        QCoro::waitFor(c.monitor()->refresh());
        QVERIFY(c.account()->voucherExpired());

        QVERIFY(
            QCoro::waitFor(c.account()->login(next, QStringLiteral("VC-NEW"), isVoucher)).success);
        QVERIFY(!c.account()->voucherExpired());
        QVERIFY(!c.monitor()->snapshot()->expiresAt);
        sim.endSession(next);
        QCoro::waitFor(c.monitor()->refresh());
        QVERIFY(!c.monitor()->snapshot()->connected);
        QVERIFY(!c.account()->voucherExpired());
    }
};

QTEST_GUILESS_MAIN(TestControllerChain)
#include "test_controller_chain.moc"
