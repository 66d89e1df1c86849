#include "controller_stack.h"
#include "hotspot_sim.h"
#include "log_capture.h"
#include "test_clock.h"

#include <QTest>

using namespace std::chrono;
using namespace Qt::StringLiterals;

namespace {
ZoneConfig simZone(const HotspotSim& sim) {
    ZoneConfig zone = ZoneConfig::shipped();
    zone.gatewayIp = u"127.0.0.1:%1"_s.arg(sim.httpPort());
    zone.apiPort = QString::number(sim.apiPort());
    zone.apiPassword = u"api-secret"_s;
    zone.networks.clear();
    return zone;
}

void startSim(HotspotSim& sim) {
    sim.setApiAccount(u"vorla_wifi"_s, u"api-secret"_s);
    sim.addProfile({u"hour"_s, u"2M/4M"_s});
    for (const auto& [code, seconds] : {std::pair{u"VC-0011"_s, 660}, {u"VC-0022"_s, 3600}}) {
        HotspotSim::User voucher = HotspotSim::User::voucher(code, u"hour"_s);
        voucher.limitUptimeSeconds = seconds;
        sim.addUser(voucher);
    }
    HotspotSim::User member;
    member.name = u"rindra"_s;
    member.password = u"demo-membre"_s;
    sim.addUser(member);
    QVERIFY(sim.listenHttp());
    QVERIFY(sim.listenApi());
}
} // namespace

// A voucher bought ahead, over the zone simulator: kept in the store (never in the settings
// file), it logs in the moment the reading finds the current one used up.
class TestNextVoucher : public QObject {
    Q_OBJECT
private slots:
    void nextVoucherTakesOverAtTheEnd_data() {
        QTest::addColumn<QString>("next"); // empty: none kept, or kept and then removed
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("takesOver");
        QTest::newRow("a voucher the router knows") << u"VC-0022"_s << false << true;
        QTest::newRow("a code the router refuses") << u"VC-9999"_s << false << false;
        QTest::newRow("removed before the end") << u"VC-0022"_s << true << false;
    }
    void nextVoucherTakesOverAtTheEnd() {
        QFETCH(QString, next);
        QFETCH(bool, removed);
        QFETCH(bool, takesOver);
        HotspotSim sim;
        startSim(sim);
        const HotspotSim* router = &sim;
        const TestClock clock([router] {
            return QDateTime(QDate(2030, 1, 1), QTime(12, 0)).addSecs(router->clockSeconds());
        });
        ControllerStack stack(simZone(sim));
        SessionAccount& account = *stack.controller->account();
        SessionMonitor& monitor = *stack.controller->monitor();
        LogCapture log;
        QVERIFY(QCoro::waitFor(account.login(u"VC-0011"_s, u"VC-0011"_s, true)).success);

        QCOMPARE(QCoro::waitFor(account.setNextVoucher(u"VC-0011"_s)).key, u"next_voucher_same"_s);
        QVERIFY(!account.hasNextVoucher());
        const CommandResult kept = QCoro::waitFor(account.setNextVoucher(u" "_s + next));
        QVERIFY(kept.success);
        QCOMPARE(kept.key, u"next_voucher_saved"_s);
        QVERIFY(account.hasNextVoucher());
        QCOMPARE(stack.storage->nextVoucher(), next);
        if (removed) {
            QCoro::waitFor(account.removeNextVoucher());
            QVERIFY(!account.hasNextVoucher());
            QCOMPARE(stack.storage->nextVoucher(), QString());
        }

        sim.advance(seconds(650));
        QCoro::waitFor(monitor.refresh());
        QVERIFY(monitor.snapshot()->connected);
        QVERIFY(!account.voucherExpired());
        QCOMPARE(account.voucher(), u"VC-0011"_s);

        // The router removes the session as its time runs out; the one reading that finds it
        // gone brings the next voucher's login, no further tick needed.
        sim.advance(seconds(15));
        QVERIFY(!sim.hasSession(u"VC-0011"_s));
        QCoro::waitFor(monitor.refresh());
        if (takesOver) {
            QTRY_VERIFY(sim.hasSession(u"VC-0022"_s));
            QTRY_COMPARE(account.voucher(), u"VC-0022"_s);
            QTRY_VERIFY(monitor.snapshot() && monitor.snapshot()->connected);
            QVERIFY(!account.voucherExpired());
            QCOMPARE(stack.storage->voucher(), u"VC-0022"_s);
            QTRY_VERIFY(stack.alerts.titles.contains(u"Voucher suivant utilisé"_s));
        } else if (!removed) {
            QTRY_VERIFY(stack.alerts.titles.contains(u"Voucher suivant"_s));
            QVERIFY(stack.alerts.bodies.last().startsWith(
                u"Le voucher suivant n'a pas pu être utilisé : "_s));
            QVERIFY(account.voucherExpired());
            QCOMPARE(account.voucher(), u"VC-0011"_s);
        } else {
            QVERIFY(account.voucherExpired());
            QVERIFY(!stack.alerts.titles.contains(u"Voucher suivant utilisé"_s));
        }
        // Used or refused, the next voucher is no longer kept.
        QTRY_VERIFY(!account.hasNextVoucher());
        QCOMPARE(stack.storage->nextVoucher(), QString());
        // (The simulator, in this process, logs as the router would.)
        for (const QString& line : log.lines())
            for (const QString& code : {u"VC-0011"_s, u"VC-0022"_s, u"VC-9999"_s})
                QVERIFY2(line.startsWith(u"HotspotSim"_s) || !line.contains(code),
                         qPrintable(line));
    }

    // "Remember me": the member's password is kept and logs in again when left empty;
    // without the tick, what was kept is forgotten.
    void rememberedMemberLogsInWithItsKeptPassword() {
        HotspotSim sim;
        startSim(sim);
        ControllerStack stack(simZone(sim));
        SessionAccount& account = *stack.controller->account();
        QVERIFY(QCoro::waitFor(account.login(u"rindra"_s, u"demo-membre"_s, false, true)).success);
        QCOMPARE(account.rememberedUser(), u"rindra"_s);
        QVERIFY(account.passwordRemembered());
        QCOMPARE(stack.storage->memberPassword(), u"demo-membre"_s);
        QVERIFY(QCoro::waitFor(account.logout()).success);
        QCOMPARE(account.rememberedUser(), u"rindra"_s);

        QVERIFY(QCoro::waitFor(account.login(u"rindra"_s, QString(), false, true)).success);
        QVERIFY(sim.hasSession(u"rindra"_s));
        QVERIFY(QCoro::waitFor(account.logout()).success);
        // Another user's empty password is no kept one.
        QCOMPARE(QCoro::waitFor(account.login(u"other"_s, QString(), false, true)).key,
                 u"connect_empty"_s);

        QVERIFY(QCoro::waitFor(account.login(u"rindra"_s, u"demo-membre"_s, false, false)).success);
        QCOMPARE(account.rememberedUser(), QString());
        QVERIFY(!account.passwordRemembered());
        QCOMPARE(stack.storage->memberPassword(), QString());
    }
};

QTEST_GUILESS_MAIN(TestNextVoucher)
#include "test_next_voucher.moc"
