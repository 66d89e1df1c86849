#include "controller_stack.h"
#include "core/utils/signal_wait.h"
#include "scripted_portal.h"
#include "test_clock.h"

#include "event_loop_checker.h"
#include "log_capture.h"
#include "notification_counter.h"
#include "services/hotspot_wifi_service.h"
#include "services/unmanaged_wifi_service.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <qcorosignal.h>

using namespace std::chrono;

namespace {
// Reading (uptime, time left) in seconds for the scripted status page; a negative
// uptime stands for a reading without a session.
struct Reading {
    int uptime;
    int left;
    QString user;
};
using Readings = QList<Reading>;

// "0s" reads as no figure; the clock form gives a true zero.
QString routerosSeconds(int s) {
    return s == 0 ? QStringLiteral("00:00:00") : QString::number(s) + QLatin1Char('s');
}

void refresh(SessionController& c) {
    QCoro::waitFor(c.monitor()->refresh());
}

// A Wi-Fi service whose every attempt ends with `result`; its SSID, when one is set, comes
// once `ssidGate` times out.
class ScriptedWifi : public HotspotWifiService {
public:
    std::optional<QString> result;
    std::optional<QString> ssid;
    QTimer ssidGate;
    QCoro::Task<std::optional<QString>> ensureConnected(QList<SavedNetwork>) override {
        co_return result;
    }
    QCoro::Task<> revalidate(QList<SavedNetwork>) override { co_return; }
    QCoro::Task<std::optional<QString>> currentSsid() override {
        if (!ssid)
            co_return std::nullopt;
        // The core's wait: QCoro's own signal awaiter binds QTimer's private signal argument
        // to a null reference (UndefinedBehaviorSanitizer stops the test on it).
        SignalWait gate(Duration(-1));
        gate.wakeOn(&ssidGate, &QTimer::timeout);
        co_await gate;
        co_return ssid;
    }
    void cancel() override {}
};
} // namespace

Q_DECLARE_METATYPE(Readings)

class TestSessionController : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testClock.reset(); }

    void firstStartWithAnEmptyStore() {
        ScriptedPortal portal;
        ControllerStack stack(localZone(portal.gateway()));
        const SessionController& c = *stack.controller;
        QCOMPARE(c.settings()->locale(), QStringLiteral("fr"));
        QCOMPARE(c.account()->voucher(), QString());
        QVERIFY(!c.account()->isVoucher());
        QVERIFY(c.settings()->pinnedNotification());
        QVERIFY(!c.settings()->floatingWidget());
        QCOMPARE(c.wifiStep()->currentSsid(), QStringLiteral("Vorla-WifiZone-0305550199"));
        QCOMPARE(int(c.settings()->apiTarget().port), 8728);
        QVERIFY(!c.monitor()->snapshot());
        QVERIFY(!c.monitor()->loading());
        QVERIFY(!c.monitor()->error());
        QCOMPARE(c.settings()->text(QStringLiteral("cancel")), QStringLiteral("Annuler"));
    }

    // A text that names no TCP port is refused (the screen says so) and 8728 is used: a
    // number past 65535 would otherwise wrap round to another port.
    void apiPortFromTheZone_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("refused");
        QTest::newRow("set") << " 18728 " << 18728 << false;
        QTest::newRow("highest") << "65535" << 65535 << false;
        QTest::newRow("blank") << "   " << 8728 << false;
        QTest::newRow("not a number") << "eighty" << 8728 << true;
        QTest::newRow("zero") << "0" << 8728 << true;
        QTest::newRow("one past the highest") << "65536" << 8728 << true;
        QTest::newRow("would wrap to 4464") << "70000" << 8728 << true;
        QTest::newRow("signed") << "+8729" << 8728 << true;
        QTest::newRow("negative") << "-1" << 8728 << true;
        QTest::newRow("inner space") << "87 29" << 8728 << true;
        QTest::newRow("hexadecimal") << "0x2219" << 8728 << true;
    }
    void apiPortFromTheZone() {
        QFETCH(QString, text);
        QFETCH(int, port);
        QFETCH(bool, refused);
        ZoneConfig zone = localZone(QStringLiteral("127.0.0.1:1"));
        zone.apiPort = text;
        ControllerStack stack(zone);
        QCOMPARE(int(stack.controller->settings()->apiTarget().port), port);
        QCOMPARE(stack.controller->settings()->apiPortRefused(), refused);
        QCOMPARE(stack.controller->settings()->apiPort(), text); // shown as the zone gives it
    }

    void connectWithoutCredentialsSendsNothing_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::newRow("blank user") << "   "
                                    << "secret";
        QTest::newRow("empty password") << "alice"
                                        << "";
    }
    void connectWithoutCredentialsSendsNothing() {
        QFETCH(QString, username);
        QFETCH(QString, password);
        ScriptedPortal portal;
        ControllerStack stack(localZone(portal.gateway()));
        const CommandResult result =
            QCoro::waitFor(stack.controller->account()->login(username, password, false));
        QVERIFY(!result.success);
        QCOMPARE(result.message, QStringLiteral("Saisissez un identifiant et un mot de passe."));
        QCOMPARE(portal.loginPosts, 0);
        QCOMPARE(portal.statusRequests, 0);
    }

    void connectTrimsAndRemembersTheHotspotSpelling() {
        ScriptedPortal portal;
        portal.queueStatus(ScriptedPortal::page("0s", "1h", "VC-ABC"));
        ControllerStack stack(localZone(portal.gateway()));
        SessionController& c = *stack.controller;
        NotificationCounter account(c.account());
        NotificationCounter monitor(c.monitor());
        QSignalSpy succeeded(c.account(), &SessionAccount::loginSucceeded);

        const CommandResult result =
            QCoro::waitFor(c.account()->login("  vc-abc  ", "  pw ", true));

        QVERIFY(result.success);
        QCOMPARE(result.message, QStringLiteral("OK — vc-abc"));
        QVERIFY(portal.lastLoginBody.startsWith("username=vc-abc&"));
        QCOMPARE(c.account()->voucher(), QStringLiteral("VC-ABC"));
        QCOMPARE(c.account()->isVoucher(), std::optional<bool>(true));
        QCOMPARE(stack.storage->voucher(), QStringLiteral("VC-ABC"));
        QCOMPARE(stack.storage->isVoucher(), std::optional<bool>(true));
        QVERIFY(c.monitor()->snapshot() &&
                c.monitor()->snapshot()->connected); // the closing refresh ran
        for (const char* property : {"voucher", "isVoucher"})
            QCOMPARE(account.count(property), 1);
        for (const char* property : {"snapshot", "hasSnapshot"})
            QCOMPARE(monitor.count(property), 1);
        QCOMPARE(succeeded.size(), 1);
        QCOMPARE(succeeded[0], (QVariantList{QStringLiteral("VC-ABC"), true}));
    }

    // What QML reads: absent figures are undefined, durations are seconds.
    void snapshotAsQmlSees() {
        ScriptedPortal portal;
        portal.queueStatus(ScriptedPortal::page("10m", "50m", "alice"));
        ControllerStack stack(localZone(portal.gateway()));
        SessionController& c = *stack.controller;
        QVERIFY(!c.monitor()->property("hasSnapshot").toBool());
        refresh(c);
        QVERIFY(c.monitor()->property("hasSnapshot").toBool());
        const SessionSnapshot snapshot = c.monitor()->property("snapshot").value<SessionSnapshot>();
        auto field = [&snapshot](const char* name) {
            const QMetaObject& meta = SessionSnapshot::staticMetaObject;
            return meta.property(meta.indexOfProperty(name)).readOnGadget(&snapshot);
        };
        QCOMPARE(field("connected").toBool(), true);
        QCOMPARE(field("source").toString(), QStringLiteral("html"));
        QCOMPARE(field("uptime").toDouble(), 600.0);
        QCOMPARE(field("effectiveTimeLeft").toDouble(), 3000.0);
        QCOMPARE(field("usagePercent").toDouble(), 600.0 / 3600.0 * 100.0);
        QCOMPARE(field("user").toString(), QStringLiteral("alice"));
        QCOMPARE(field("bytesIn").toLongLong(), 1024LL * 1024);
        QVERIFY(!field("profile").isValid());
        QVERIFY(!field("expiresAt").isValid());
        QVERIFY(!c.account()->property("isVoucher").isValid());
        QVERIFY(!c.monitor()->property("error").isValid());
    }

    void failedLoginChangesNothing() {
        ScriptedPortal portal; // no session ever shows on the status page
        ControllerStack stack(localZone(portal.gateway()));
        SessionController& c = *stack.controller;
        NotificationCounter account(c.account());
        NotificationCounter monitor(c.monitor());
        QSignalSpy refused(c.account(), &SessionAccount::loginRefused);
        const CommandResult result = QCoro::waitFor(c.account()->login("alice", "wrong", false));
        QVERIFY(!result.success);
        QCOMPARE(result.message,
                 QStringLiteral("Connexion refusée. Vérifiez le code ou l'identifiant "
                                "saisi, puis réessayez."));
        QCOMPARE(c.account()->voucher(), QString());
        QVERIFY(!c.account()->isVoucher());
        QCOMPARE(account.notified(), QStringList());
        QCOMPARE(monitor.notified(), QStringList());
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused[0][0].toString(), result.key);
    }

    // The program may end while a login waits for the hotspot: the login then finishes
    // without its controller, and nothing of the gone account is written.
    void aLoginOutlivesItsController() {
        ScriptedPortal portal;
        ControllerStack stack(localZone(portal.gateway()));
        portal.queueStatus(ScriptedPortal::page("0s", "1h", "VC-1"), /*hold=*/true);
        auto login = stack.controller->account()->login("VC-1", "VC-1", true);
        QTRY_COMPARE(portal.heldCount(), 1);
        stack.controller.reset();
        portal.releaseHeld();
        const CommandResult result = QCoro::waitFor(std::move(login));
        QVERIFY(result.success);
        QCOMPARE(stack.storage->voucher(), QString());
        QCOMPARE(portal.statusRequests, 1);
    }

    void disconnectOutcomes() {
        ScriptedPortal portal;
        ControllerStack stack(localZone(portal.gateway()));
        SessionController& c = *stack.controller;
        portal.queueStatus(ScriptedPortal::page("1m", "59m", "alice"));
        QCoro::waitFor(c.account()->login("alice", "pw", false));
        QCOMPARE(c.account()->voucher(), QStringLiteral("alice"));

        // The hotspot still shows the session: nothing changes, not even the store.
        portal.logoutEndsSession = false;
        const CommandResult failed = QCoro::waitFor(c.account()->logout());
        QVERIFY(!failed.success);
        QCOMPARE(failed.message,
                 QStringLiteral("La déconnexion a échoué. Réessayez dans quelques instants."));
        QCOMPARE(c.account()->voucher(), QStringLiteral("alice"));
        QCOMPARE(c.account()->isVoucher(), std::optional<bool>(false));
        QCOMPARE(stack.storage->voucher(), QStringLiteral("alice"));
        QCOMPARE(stack.storage->isVoucher(), std::optional<bool>(false));

        portal.logoutEndsSession = true;
        QSignalSpy loggedOut(c.account(), &SessionAccount::loggedOut);
        QSignalSpy ended(c.monitor(), &SessionMonitor::sessionEnded);
        const CommandResult done = QCoro::waitFor(c.account()->logout());
        QCOMPARE(loggedOut.size(), 1);
        QCOMPARE(ended.size(), 0); // a logout is no end the session met by itself
        QVERIFY(done.success);
        QCOMPARE(done.message, QStringLiteral("Déconnecté du hotspot"));
        QCOMPARE(c.account()->voucher(), QString());
        QVERIFY(!c.account()->isVoucher());
        QCOMPARE(stack.storage->voucher(), QString());
        QVERIFY(!stack.storage->isVoucher());
        QVERIFY(c.monitor()->snapshot() && !c.monitor()->snapshot()->connected);
    }

    // A logout runs to its end once: while it is sent and verified the controller says so,
    // and another one does nothing.
    void oneLogoutAtATime() {
        ScriptedPortal portal;
        ControllerStack stack(localZone(portal.gateway()));
        SessionController& c = *stack.controller;
        portal.queueStatus(ScriptedPortal::page("1m", "59m", "alice"));
        QVERIFY(QCoro::waitFor(c.account()->login("alice", "pw", false)).success);
        QSignalSpy changes(c.account(), &SessionAccount::loggingOutChanged);

        // The logout's look at the page, held; the page shows no session from then on.
        portal.logoutEndsSession = false;
        portal.queueStatus(QByteArray(), /*hold=*/true);
        auto first = c.account()->logout();
        QVERIFY(c.account()->loggingOut());
        QTRY_COMPARE(portal.heldCount(), 1);
        const CommandResult second = QCoro::waitFor(c.account()->logout());
        QVERIFY(!second.success);
        QCOMPARE(second.key, QStringLiteral("logout_running"));
        QVERIFY(c.account()->loggingOut());

        portal.releaseHeld();
        QVERIFY(QCoro::waitFor(std::move(first)).success);
        QCOMPARE(portal.logoutRequests, 1);
        QVERIFY(!c.account()->loggingOut());
        QCOMPARE(changes.size(), 2);
        // Over, a logout may be asked again.
        QVERIFY(QCoro::waitFor(c.account()->logout()).key != QStringLiteral("logout_running"));
    }

    void frozenTimeLeftIsDropped() {
        ScriptedPortal portal;
        ControllerStack stack(localZone(portal.gateway()));
        SessionController& c = *stack.controller;
        LogCapture log;
        const QList<std::pair<QString, QString>> readings{
            {"10m", "50m"}, {"10m15s", "50m"}, {"10m30s", "49m30s"}, {"10m30s", "49m30s"}};
        QList<std::optional<Duration>> seen;
        QList<bool> frozen;
        for (const auto& [uptime, left] : readings) {
            portal.queueStatus(ScriptedPortal::page(uptime, left));
            refresh(c);
            seen.append(c.monitor()->snapshot()->sessionTimeLeft);
            frozen.append(c.monitor()->snapshot()->timeLeftFrozen);
        }
        QCOMPARE(seen[0], std::optional<Duration>(50min));
        QVERIFY(!seen[1]); // same time left while the uptime moved on
        // ... and the reading says so: a limit whose figure is unknown, not no limit.
        QCOMPARE(frozen, (QList<bool>{false, true, false, false}));
        QVERIFY(!c.monitor()->snapshot()->timeUnlimited());
        QCOMPARE(seen[2], std::optional<Duration>(49min + 30s));
        QCOMPARE(seen[3], std::optional<Duration>(49min + 30s)); // nothing moved: not frozen
        QCOMPARE(log.count("SessionController: session-time-left figé (0:50:00.000000), ignoré"),
                 1);
    }

    void thresholdAlerts_data() {
        QTest::addColumn<Readings>("readings");
        QTest::addColumn<QStringList>("titles");
        const QString half = QStringLiteral("50 % du temps de connexion consommé");
        const QString usedUp = QStringLiteral("Temps de connexion épuisé");
        const QString expiry = QStringLiteral("Expiration imminente");
        QTest::newRow("49.99 % raises nothing") << Readings{{4999, 5001}} << QStringList{};
        QTest::newRow("50 % raises the half alert once")
            << Readings{{3000, 3000}, {3100, 2900}} << QStringList{half};
        QTest::newRow("99.4 % is not used up") << Readings{{109340, 660}} << QStringList{half};
        // The rounded share would say 100 % seconds before the end: the true one decides.
        QTest::newRow("99.5 % is not used up yet") << Readings{{199000, 1000}} << QStringList{half};
        QTest::newRow("first reading at 100 % raises half then used up")
            << Readings{{1000, 0}} << QStringList{half, usedUp};
        QTest::newRow("600 s raises expiry once, 601 s resets it")
            << Readings{{10, 700}, {20, 600}, {30, 300}, {40, 601}, {50, 600}}
            << QStringList{expiry, expiry};
        QTest::newRow("one reading raises expiry and half in order")
            << Readings{{119400, 300}} << QStringList{expiry, half};
        // The router ends the session at its limit, so no reading shows it used up: gone
        // after a reading with less left than a poll, it ran out.
        QTest::newRow("gone with less than a poll left is used up")
            << Readings{{990, 10}, {-1, 0}} << QStringList{expiry, half, usedUp};
        QTest::newRow("gone with more than a poll left is not")
            << Readings{{980, 20}, {-1, 0}} << QStringList{expiry, half};
        QTest::newRow("used up raised once")
            << Readings{{1000, 0}, {-1, 0}} << QStringList{half, usedUp};
        QTest::newRow("no time at all raises nothing") << Readings{{0, 0}} << QStringList{};
        QTest::newRow("a reading without session resets every latch")
            << Readings{{3000, 3000}, {-1, 0}, {3010, 2990}} << QStringList{half, half};
    }
    void thresholdAlerts() {
        QFETCH(Readings, readings);
        QFETCH(QStringList, titles);
        ScriptedPortal portal;
        ControllerStack stack(localZone(portal.gateway()));
        for (const Reading& r : readings) {
            portal.queueStatus(r.uptime < 0 ? QByteArray()
                                            : ScriptedPortal::page(routerosSeconds(r.uptime),
                                                                   routerosSeconds(r.left)));
            refresh(*stack.controller);
        }
        QCOMPARE(stack.alerts.titles, titles);
    }

    // How a session that was read went: used up at its limit, or gone with time left.
    void sessionEndIsTold_data() {
        QTest::addColumn<int>("left");
        QTest::addColumn<QVariant>("how"); // none: no end told
        QTest::newRow("ran out") << 10 << QVariant::fromValue(SessionMonitor::SessionEnd::RanOut);
        QTest::newRow("dropped") << 1200
                                 << QVariant::fromValue(SessionMonitor::SessionEnd::Dropped);
    }
    void sessionEndIsTold() {
        QFETCH(int, left);
        QFETCH(QVariant, how);
        ScriptedPortal portal;
        ControllerStack stack(localZone(portal.gateway()));
        SessionMonitor* monitor = stack.controller->monitor();
        QSignalSpy taken(monitor, &SessionMonitor::readingTaken);
        QSignalSpy ended(monitor, &SessionMonitor::sessionEnded);
        portal.queueStatus(ScriptedPortal::page("10m", routerosSeconds(left), "VC-9"));
        portal.queueStatus(QByteArray());
        portal.queueStatus(QByteArray());
        for (int i = 0; i < 3; ++i)
            QCoro::waitFor(monitor->refresh());
        QCOMPARE(taken.size(), 3);
        QVERIFY(taken[0][0].value<SessionSnapshot>().connected);
        QCOMPARE(ended.size(), 1); // once: the next reading without it tells nothing more
        QCOMPARE(ended[0][0], how);
        QCOMPARE(*ended[0][1].value<SessionSnapshot>().user, QStringLiteral("VC-9"));
        QCOMPARE(stack.controller->account()->voucherExpired(),
                 how.value<SessionMonitor::SessionEnd>() == SessionMonitor::SessionEnd::RanOut);
    }

    void alertBodies() {
        ScriptedPortal portal;
        ControllerStack stack(localZone(portal.gateway()));
        portal.queueStatus(ScriptedPortal::page("50m", "10m", "bob"));
        refresh(*stack.controller);
        QCOMPARE(stack.alerts.bodies,
                 (QStringList{"Temps restant : 00:10:00", "Il vous reste 00:10:00 — bob"}));
    }

    // A refresh asked for while one runs waits for it, then reads afresh: the two never
    // overlap, and the later one's reading is what stays.
    void refreshWaitsForTheOneUnderWay() {
        ScriptedPortal portal;
        ControllerStack stack(localZone(portal.gateway()));
        SessionController& c = *stack.controller;
        portal.queueStatus(ScriptedPortal::page("1m", "59m", "older"), /*hold=*/true);
        portal.queueStatus(ScriptedPortal::page("2m", "58m", "newer"));
        auto older = c.monitor()->refresh();
        QTRY_COMPARE(portal.heldCount(), 1);
        auto newer = c.monitor()->refresh();
        QCOMPARE(portal.statusRequests, 1);
        QVERIFY(c.monitor()->loading());

        portal.releaseHeld();
        QCoro::waitFor(std::move(newer));
        QCOMPARE(portal.statusRequests, 2);
        QCOMPARE(*c.monitor()->snapshot()->user, QStringLiteral("newer"));
        QCOMPARE(c.account()->voucher(),
                 QStringLiteral("older")); // learned by the first, kept after
        QVERIFY(!c.monitor()->loading());
        QVERIFY(!c.monitor()->isRefreshing());
    }

    // While polling, a session about to run out is read again just after its time is up,
    // not at the next tick: the end shows at once. Without the poll nothing is read early.
    void sessionAboutToEndIsReadAgainAtItsEnd() {
        ScriptedPortal portal;
        ControllerStack stack(localZone(portal.gateway()));
        SessionController& c = *stack.controller;
        c.monitor()->pollInterval = 1h;
        c.monitor()->endCheckDelay = 5ms;
        // (A router shows 0 s only for an instant; any time left waits as long on top.)
        portal.queueStatus(ScriptedPortal::page("11m", "00:00:00", "VC-1"));
        refresh(c);
        QTest::qWait(100);
        QCOMPARE(portal.statusRequests, 1);

        c.monitor()->startPolling();
        portal.queueStatus(ScriptedPortal::page("11m", "00:00:00", "VC-1"));
        portal.queueStatus(QByteArray()); // the router removed the session
        refresh(c);
        QTRY_COMPARE(portal.statusRequests, 3);
        QTRY_VERIFY(c.account()->voucherExpired());
        QCOMPARE(stack.alerts.titles.count(QStringLiteral("Temps de connexion épuisé")), 1);
        c.monitor()->stopPolling();
    }

    // Ticks that come while a slow refresh runs are dropped, not queued behind it.
    void pollTickDuringARefreshIsDropped() {
        ScriptedPortal portal;
        ControllerStack stack(localZone(portal.gateway()));
        SessionController& c = *stack.controller;
        portal.queueStatus(ScriptedPortal::page("1m", "59m", "alice"), /*hold=*/true);
        c.monitor()->pollInterval = 5ms;
        c.monitor()->startPolling();
        QTRY_COMPARE(portal.heldCount(), 1);
        // Turns of the loop at the poll's period: ticks came meanwhile.
        const EventLoopChecker loop(c.monitor()->pollInterval);
        QTRY_VERIFY(loop.ticks() >= 4);
        c.monitor()->stopPolling();
        QCOMPARE(portal.statusRequests, 1);

        portal.releaseHeld();
        QTRY_VERIFY(!c.monitor()->isRefreshing());
        QCOMPARE(portal.statusRequests, 1);
        QCOMPARE(*c.monitor()->snapshot()->user, QStringLiteral("alice"));
    }

    // A poll tick held open while connect runs: connect's outcome is its own login and its
    // own refresh, read after the tick's stale "nobody logged in".
    void connectDuringAHeldTick() {
        ScriptedPortal portal;
        ControllerStack stack(localZone(portal.gateway()));
        SessionController& c = *stack.controller;
        portal.queueStatus(QByteArray(), /*hold=*/true); // the tick: before the login
        portal.queueStatus(ScriptedPortal::page("0s", "1h", "VC-4821"));
        c.monitor()->pollInterval = 5ms;
        c.monitor()->startPolling();
        QTRY_COMPARE(portal.heldCount(), 1);
        c.monitor()->stopPolling();

        auto connecting = c.account()->login("VC-4821", "VC-4821", true);
        QTRY_COMPARE(portal.statusRequests, 2); // the login saw its session
        portal.releaseHeld();
        const CommandResult result = QCoro::waitFor(std::move(connecting));
        QVERIFY(result.success);
        QCOMPARE(result.message, QStringLiteral("OK — VC-4821"));
        QVERIFY(c.monitor()->snapshot()->connected);
        QCOMPARE(portal.statusRequests, 3);
        QVERIFY(!c.monitor()->loading());
    }

    void refreshErrorIsShownAndLogged() {
        ScriptedPortal portal;
        QTemporaryDir dir;
        // A settings file under a plain file can never be written: every save fails.
        QFile blocker(dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ControllerStack stack(localZone(portal.gateway()), dir.filePath("blocker/settings.ini"));
        SessionController& c = *stack.controller;
        LogCapture log;
        portal.queueStatus(ScriptedPortal::page("2m", "58m", "bob"));
        QCoro::waitFor(c.monitor()->refresh()); // learns "bob" but cannot save him
        QCOMPARE(c.monitor()->error(),
                 std::optional<QString>(
                     QStringLiteral("Impossible de récupérer les informations pour le moment. "
                                    "Vérifiez votre connexion wifi, puis réessayez.")));
        QCOMPARE(c.account()->voucher(), QStringLiteral("bob"));
        QCOMPARE(c.monitor()->snapshot()->uptime, std::optional<Duration>(2min));
        QVERIFY(!c.monitor()->loading());
        QCOMPARE(log.count("SessionController.refresh error: "), 1);
    }

    // The status page cannot be read after /logout: a failure with its own text, and the
    // state is left as it was for the next reading to settle.
    void logoutThatCannotBeVerified() {
        ScriptedPortal portal;
        ControllerStack stack(localZone(portal.gateway()));
        SessionController& c = *stack.controller;
        portal.queueStatus(ScriptedPortal::page("1m", "59m", "alice"));
        QVERIFY(QCoro::waitFor(c.account()->login("alice", "pw", false)).success);

        portal.shutDownAfterLogout = true;
        const CommandResult result = QCoro::waitFor(c.account()->logout());
        QVERIFY(!result.success);
        QCOMPARE(result.message,
                 QStringLiteral("La déconnexion n'a pas pu être vérifiée : le hotspot ne répond "
                                "pas. Réessayez dans quelques instants."));
        QCOMPARE(portal.logoutRequests, 1);
        QCOMPARE(c.account()->voucher(), QStringLiteral("alice"));
        QCOMPARE(stack.storage->voucher(), QStringLiteral("alice"));
        QVERIFY(c.monitor()->snapshot()->connected);
    }

    void ensureWifiWithoutNetworksDoesNothing() {
        ScriptedPortal portal;
        ControllerStack stack(localZone(portal.gateway()));
        QVERIFY(QCoro::waitFor(stack.controller->wifiStep()->ensureWifiConnected()).success);
        QCOMPARE(portal.statusRequests, 0);
        QVERIFY(!stack.controller->monitor()->snapshot());
    }

    // Where Wi-Fi cannot be managed the attempt says so through wifiNotice and the
    // session is read as usual.
    void ensureWifiWhereWifiCannotBeManaged() {
        ScriptedPortal portal;
        ControllerStack stack(localZone(portal.gateway()));
        ZoneConfig zone = localZone(portal.gateway());
        zone.networks = {SavedNetwork{QStringLiteral("Vorla-Zone"), QString()}};
        UnmanagedWifiService wifi;
        SessionController c(&stack.alerts, &stack.repository, &stack.login, &stack.api,
                            stack.storage.get(), &wifi, zone);
        portal.queueStatus(ScriptedPortal::page("1m", "59m", "alice"));

        QVERIFY(QCoro::waitFor(c.wifiStep()->ensureWifiConnected()).success);
        QCOMPARE(portal.statusRequests, 1);
        QVERIFY(c.monitor()->snapshot() && c.monitor()->snapshot()->connected);
        QCOMPARE(c.wifiStep()->property("wifiNotice").toString(),
                 c.settings()->text(QStringLiteral("wifi_unmanaged")));
    }

    // What each end of the Wi-Fi step gives the screen, and whether the session is read:
    // without location access it still is (the computer may be on the zone already).
    void ensureWifiOutcomes_data() {
        QTest::addColumn<QString>("key"); // empty: on a zone network
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("joined") << "" << true << false << true;
        QTest::newRow("not in range") << "wifi_not_in_range" << false << true << false;
        QTest::newRow("connect failed") << "wifi_connect_failed" << false << true << false;
        QTest::newRow("location refused") << "wifi_location_denied" << false << true << true;
        QTest::newRow("cancelled") << "wifi_cancelled" << false << false << false;
    }
    void ensureWifiOutcomes() {
        QFETCH(QString, key);
        QFETCH(bool, success);
        QFETCH(bool, shown);
        QFETCH(bool, refreshed);
        ScriptedPortal portal;
        ControllerStack stack(localZone(portal.gateway()));
        ZoneConfig zone = localZone(portal.gateway());
        zone.networks = {SavedNetwork{QStringLiteral("Vorla-Zone"), QString()}};
        ScriptedWifi wifi;
        if (!key.isEmpty())
            wifi.result = key;
        SessionController c(&stack.alerts, &stack.repository, &stack.login, &stack.api,
                            stack.storage.get(), &wifi, zone);

        const CommandResult result = QCoro::waitFor(c.wifiStep()->ensureWifiConnected());
        QCOMPARE(result.success, success);
        QCOMPARE(result.key, key);
        QCOMPARE(result.message, shown ? c.settings()->text(key) : QString());
        QCOMPARE(portal.statusRequests, refreshed ? 1 : 0);
    }

    // The reading does not wait for the Wi-Fi name (netsh) nor the name for the reading;
    // the refresh ends once both are in.
    void readingAndWifiNameRunTogether() {
        ScriptedPortal portal;
        portal.queueStatus(ScriptedPortal::page("10m", "50m", "alice"));
        ControllerStack stack(localZone(portal.gateway()));
        ZoneConfig zone = localZone(portal.gateway());
        zone.networks = {SavedNetwork{QStringLiteral("Vorla-Zone"), QString()}};
        ScriptedWifi wifi;
        wifi.ssid = QStringLiteral("vorla-zone");
        wifi.ssidGate.setSingleShot(true);
        SessionController c(&stack.alerts, &stack.repository, &stack.login, &stack.api,
                            stack.storage.get(), &wifi, zone);
        const QString before = c.wifiStep()->currentSsid();

        QCoro::Task<> refreshing = c.monitor()->refresh();
        QTRY_COMPARE(portal.statusRequests, 1);
        QVERIFY(c.monitor()->loading());
        QCOMPARE(c.wifiStep()->currentSsid(), before);

        wifi.ssidGate.start(0);
        QCoro::waitFor(std::move(refreshing));
        QVERIFY(!c.monitor()->loading());
        QVERIFY(c.monitor()->snapshot() && c.monitor()->snapshot()->connected);
        QCOMPARE(c.wifiStep()->currentSsid(), QStringLiteral("vorla-zone"));
    }

    void voucherExpiryWithoutAKnownDateStaysFalse() {
        ScriptedPortal portal;
        ControllerStack stack(localZone(portal.gateway()));
        SessionController& c = *stack.controller;
        portal.queueStatus(ScriptedPortal::page("1m", "59m", "alice"));
        refresh(c); // learns and remembers alice
        portal.queueStatus(QByteArray());
        refresh(c);
        QVERIFY(!c.monitor()->snapshot()->connected);
        QVERIFY(!c.account()->voucherExpired());
    }

    void setLocaleIsReadableBeforeTheNotification() {
        ScriptedPortal portal;
        ControllerStack stack(localZone(portal.gateway()));
        SessionController& c = *stack.controller;
        QStringList seenInNotification;
        QObject::connect(c.settings(), &AppSettings::localeChanged, &c, [&] {
            seenInNotification << c.settings()->text(QStringLiteral("cancel"))
                               << stack.storage->locale();
        });
        auto task = c.settings()->setLocale(QStringLiteral("en"));
        QCOMPARE(c.settings()->text(QStringLiteral("cancel")), QStringLiteral("Cancel"));
        QCoro::waitFor(task);
        QCOMPARE(seenInNotification, (QStringList{"Cancel", "en"}));
        QCOMPARE(c.settings()->locale(), QStringLiteral("en"));
    }

    void switchesAreSavedAndNotified() {
        ScriptedPortal portal;
        ControllerStack stack(localZone(portal.gateway()));
        SessionController& c = *stack.controller;
        NotificationCounter notified(c.settings());
        QCoro::waitFor(c.settings()->setPinnedNotification(false));
        QCoro::waitFor(c.settings()->setFloatingWidget(true));
        // Setting a switch to the value it has tells nothing.
        QCoro::waitFor(c.settings()->setFloatingWidget(true));
        QVERIFY(!c.settings()->pinnedNotification());
        QVERIFY(c.settings()->floatingWidget());
        QVERIFY(!stack.storage->pinnedNotification());
        QVERIFY(stack.storage->floatingWidget());
        QCOMPARE(notified.notified(), (QStringList{QStringLiteral("floatingWidget"),
                                                   QStringLiteral("pinnedNotification")}));
        QCOMPARE(notified.count("floatingWidget"), 1);
    }

    void pollingRefreshesOnEveryTick() {
        ScriptedPortal portal;
        portal.queueStatus(ScriptedPortal::page("1m", "59m"));
        ControllerStack stack(localZone(portal.gateway()));
        SessionController& c = *stack.controller;
        c.monitor()->pollInterval = 20ms;
        c.monitor()->startPolling();
        QVERIFY(!c.monitor()->snapshot()); // no refresh at once
        QTRY_VERIFY(portal.statusRequests >= 2);
        c.monitor()->stopPolling();
        QVERIFY(!c.monitor()->isPolling());
        const int requests = portal.statusRequests;
        // Long enough that a poll still running would have ticked several times.
        EventLoopChecker loop(
            std::chrono::duration_cast<std::chrono::milliseconds>(c.monitor()->pollInterval));
        QTRY_VERIFY(loop.ticks() >= 4);
        QVERIFY(portal.statusRequests <= requests + 1); // at most one already under way
    }
};

QTEST_GUILESS_MAIN(TestSessionController)
#include "test_session_controller.moc"
