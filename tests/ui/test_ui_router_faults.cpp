// The home screen and the connect flow when the zone misbehaves, offscreen over the zone
// simulator and the fake netsh: a router that cannot be reached, a Wi-Fi wait that is
// cancelled or typed through, a refused location access, and a login while a slow poll
// reading is under way.

#include "test_clock.h"
#include "ui_fixture.h"

#include "data/sources/routeros_api_client.h"
#include "providers/session_controller.h"

#include <QJsonArray>
#include <QTest>

using namespace std::chrono;

namespace {
// Not on the zone's network; the zone's own network is in range and comes up after
// `polls` looks at the adapter (-1: never).
QJsonObject awayFromTheZone(const QString& ssid, int polls) {
    return QJsonObject{{QStringLiteral("currentSsid"), QString()},
                       {QStringLiteral("inRange"), QJsonArray{ssid}},
                       {QStringLiteral("connectAfterPolls"), polls}};
}

int adapterPolls(const UiFixture& ui) {
    return int(ui.netsh->commands().count(QStringLiteral("wlan show interfaces")));
}
} // namespace

class UiRouterFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testClock.reset(); }

    // Switched off mid-session: the session's figures stay with the time they were read,
    // the router is said to be unreachable (not "Déconnecté"), and Retry reads again.
    void unreachableRouterKeepsTheLastFigures() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.startSession());
        // Only the readings this test asks for: no poll tick may come between.
        ui.controller()->monitor()->stopPolling();
        const QString timeLeft = ui.text(QStringLiteral("heroTimeLeft"));
        const QString readAt =
            ui.controller()->monitor()->lastReadAt()->toString(QStringLiteral("HH:mm"));

        ui.sim.setApiRefused(true);
        ui.sim.setWebRefused(true);
        ui.refresh();
        QVERIFY(ui.waitShown(QStringLiteral("routerUnreachable")));
        QCOMPARE(ui.text(QStringLiteral("routerUnreachableTitle")),
                 ui.tr(QStringLiteral("router_unreachable")));
        QCOMPARE(ui.text(QStringLiteral("lastRead")), ui.tr(QStringLiteral("last_read")) + readAt);
        QVERIFY(ui.shown(QStringLiteral("sessionHero")));
        QCOMPARE(ui.text(QStringLiteral("heroTimeLeft")), timeLeft);
        for (const char* hidden : {"statusBanner", "apiWarning", "errorLine"})
            QVERIFY2(!ui.shown(QString::fromLatin1(hidden)), hidden);

        // The hero shows the last state as such, greyed, its figures as of their reading...
        QCOMPARE(ui.text(QStringLiteral("heroTitle")), ui.tr(QStringLiteral("last_known_state")));
        QCOMPARE(ui.item(QStringLiteral("heroStateIcon"))->property("color").value<QColor>(),
                 ui.themeColor(QStringLiteral("muted")));
        QCOMPARE(ui.text(QStringLiteral("heroTimeLeftLabel")),
                 ui.tr(QStringLiteral("time_left_at")) + readAt);
        QVERIFY(ui.click(QStringLiteral("detailsToggle")));
        QVERIFY(ui.waitShown(QStringLiteral("sessionStatsCard")));
        QCOMPARE(ui.text(QStringLiteral("sessionTitle")),
                 ui.tr(QStringLiteral("last_known_state")));
        // ... and they stand still: a minute and a half on, after another failed reading,
        // neither the time left nor the session time has moved.
        const QString uptime = ui.find(QStringLiteral("fact_uptime"))->property("value").toString();
        const QDateTime later = QDateTime::currentDateTime().addSecs(90);
        testClock.emplace(later);
        ui.refresh();
        QCOMPARE(ui.text(QStringLiteral("heroTimeLeft")), timeLeft);
        QCOMPARE(ui.find(QStringLiteral("fact_uptime"))->property("value").toString(), uptime);

        // Retry shows its attempt however quickly the router refuses: busy, then the time
        // of the attempt, on the same card.
        const auto retryIdle = [&] {
            QQuickItem* retry = ui.item(QStringLiteral("retryButton"));
            return !ui.controller()->monitor()->isRefreshing() && retry && retry->isEnabled();
        };
        const auto retryBusy = [&] {
            return ui.item(QStringLiteral("retryButton"))->property("busy").toBool();
        };
        QVERIFY(ui.waitFor(retryIdle));
        const QString attemptBefore = ui.text(QStringLiteral("lastAttempt"));
        QVERIFY(attemptBefore.startsWith(ui.tr(QStringLiteral("last_attempt"))));
        testClock.emplace(later.addSecs(7));
        QVERIFY(ui.click(QStringLiteral("retryButton")));
        QVERIFY(ui.waitFor(retryBusy));
        QCOMPARE(ui.text(QStringLiteral("lastAttempt")), ui.tr(QStringLiteral("retrying")));
        QVERIFY(!ui.item(QStringLiteral("retryButton"))->isEnabled());
        QVERIFY(ui.waitFor([&] { return !retryBusy(); }));
        QVERIFY(ui.shown(QStringLiteral("routerUnreachable")));
        QCOMPARE(ui.text(QStringLiteral("lastAttempt")),
                 ui.tr(QStringLiteral("last_attempt")) +
                     later.addSecs(7).toString(QStringLiteral("HH:mm:ss")));
        QVERIFY(ui.text(QStringLiteral("lastAttempt")) != attemptBefore);
        testClock.reset();

        ui.sim.setApiRefused(false);
        ui.sim.setWebRefused(false);
        // The retry button is there to press once the failed reading has ended.
        QVERIFY(ui.waitFor([&] {
            QQuickItem* retry = ui.item(QStringLiteral("retryButton"));
            return !ui.controller()->monitor()->isRefreshing() && retry && retry->isEnabled();
        }));
        QVERIFY(ui.click(QStringLiteral("retryButton")));
        // The reading after Retry goes through the API's time limits: a loaded machine may
        // take a while.
        QVERIFY(ui.waitGone(QStringLiteral("routerUnreachable"), 60000));
        QVERIFY(ui.shown(QStringLiteral("sessionHero")));
        QVERIFY(ui.waitFor([&] { return !ui.snackBarTexts().isEmpty(); }));
        QCOMPARE(ui.snackBarTexts(), QStringList{ui.tr(QStringLiteral("router_back")) +
                                                 ui.controller()->monitor()->lastReadAt()->toString(
                                                     QStringLiteral("HH:mm"))});
        QCOMPARE(ui.text(QStringLiteral("heroTitle")), ui.tr(QStringLiteral("connected")));
        QCOMPARE(ui.item(QStringLiteral("heroStateIcon"))->property("color").value<QColor>(),
                 ui.themeColor(QStringLiteral("primary")));
        QCOMPARE(ui.text(QStringLiteral("heroTimeLeftLabel")), ui.tr(QStringLiteral("time_left")));
        QCOMPARE(ui.text(QStringLiteral("sessionTitle")), ui.tr(QStringLiteral("session_title")));
    }

    // Cancel ends the Wi-Fi wait at once: no message, no connect dialog, no more polling.
    void cancelEndsTheWifiWait() {
        UiOptions options;
        options.netshState = awayFromTheZone(ZoneConfig::shipped().ssid, -1);
        UiFixture ui;
        QVERIFY2(ui.start(options), qPrintable(ui.error));
        // The automatic attempt at start finds no network either: read the session by hand.
        QVERIFY(ui.waitFor([&] { return ui.controller()->monitor()->isPolling(); }));
        ui.refresh();
        QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
        QVERIFY(ui.click(ui.connectionButton(QStringLiteral("connect"))));
        QVERIFY(ui.waitShown(QStringLiteral("connectingCancel")));
        QVERIFY(ui.waitFor([&] { return ui.netsh->commands().filter("wlan connect").size() > 0; }));

        QVERIFY(ui.click(QStringLiteral("connectingCancel")));
        QVERIFY(ui.waitGone(QStringLiteral("connectingDialog")));
        QVERIFY(ui.waitFor([&] {
            const int before = adapterPolls(ui);
            ui.settle(200);
            return adapterPolls(ui) == before;
        }));
        QVERIFY(!ui.shown(QStringLiteral("connectDialog")));
        QVERIFY(ui.snackBarTexts().isEmpty());
    }

    // A code typed while the Wi-Fi step runs is in the voucher field when the dialog opens.
    void typingDuringTheWifiWaitIsKept() {
        UiOptions options;
        options.netshState = awayFromTheZone(ZoneConfig::shipped().ssid, 25);
        // The adapter joins after its 25 polls, however slow the machine runs them.
        options.wifiConnectTimeout = minutes(2);
        UiFixture ui;
        QVERIFY2(ui.start(options), qPrintable(ui.error));
        // Each poll of the Wi-Fi step is a netsh process: on a loaded machine the step takes
        // many seconds, so these waits allow a minute.
        QVERIFY(ui.waitShown(QStringLiteral("emptyState"), 60000));
        ui.netsh->set(QStringLiteral("currentSsid"), QString());
        ui.netsh->set(QStringLiteral("statusPolls"), 0);
        QVERIFY(ui.click(ui.connectionButton(QStringLiteral("connect"))));
        QVERIFY(ui.waitShown(QStringLiteral("connectingDialog")));
        QVERIFY(ui.waitFor([&] {
            return ui.find(QStringLiteral("connectingDialog"))->property("activeFocus").toBool();
        }));
        ui.typeText(QStringLiteral("VXKX"));
        ui.pressKey(Qt::Key_Backspace);
        ui.typeText(QStringLiteral("QTP"));
        QVERIFY(ui.waitShown(QStringLiteral("voucherField"), 60000));
        QCOMPARE(ui.text(QStringLiteral("voucherField")), UiFixture::demoVoucher());
    }

    // Without location access the user is told why, and can still log in.
    void refusedLocationAccessIsSaid() {
        UiOptions options;
        options.netshState[QStringLiteral("locationDenied")] = true;
        UiFixture ui;
        QVERIFY2(ui.start(options), qPrintable(ui.error));
        QVERIFY(ui.openConnectDialog());
        QVERIFY(ui.shown(QStringLiteral("connectNotice")));
        QCOMPARE(ui.text(QStringLiteral("connectNoticeText")),
                 ui.tr(QStringLiteral("wifi_location_denied")));
#ifdef Q_OS_WIN
        QVERIFY(ui.shown(QStringLiteral("locationSettingsButton")));
#else
        QVERIFY(!ui.shown(QStringLiteral("locationSettingsButton")));
#endif
    }

    // A poll reading held open (every API exchange dripped until its deadline) while the
    // voucher is submitted: the dialog closes on the login's own outcome and says so.
    void loginDuringASlowPollReading() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.openConnectDialog());
        ui.holder->apiClient()->exchangeTimeout = milliseconds(400);
        ui.sim.setApiDripInterval(milliseconds(50));
        ui.sim.setApiFault(HotspotSim::ApiFault::Drip);
        ui.controller()->monitor()->refresh();
        QVERIFY(ui.controller()->monitor()->isRefreshing());

        QVERIFY(
            ui.waitFor([&] { return ui.item(QStringLiteral("voucherField"))->hasActiveFocus(); }));
        ui.typeText(UiFixture::demoVoucher());
        ui.pressKey(Qt::Key_Return);
        QVERIFY(ui.waitGone(QStringLiteral("connectDialog"), 60000));
        QVERIFY(ui.waitFor([&] { return ui.snackBarTexts().size() == 1; }));
        QCOMPARE(ui.snackBarTexts(), QStringList{ui.tr(QStringLiteral("connect_success"))});
        QVERIFY(ui.waitFor([&] { return !ui.controller()->monitor()->isRefreshing(); }, 60000));
        QVERIFY(ui.controller()->monitor()->snapshot()->connected);
    }
};

QTEST_MAIN(UiRouterFaultsTest)
#include "test_ui_router_faults.moc"
