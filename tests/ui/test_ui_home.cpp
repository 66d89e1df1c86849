// The home screen, driven offscreen in the real root over the zone simulator and the fake
// netsh: its state blocks, the API warning, the voucher flag, refreshing, the disconnect
// confirmation, the purchase link and the ticket login.

#include "ui_fixture.h"

#include "core/utils/formatters.h"
#include "data/sources/hotspot_login.h"
#include "desktop/desktop_shell.h"
#include "providers/session_controller.h"
#include "services/purchase_link_service.h"
#include "test_clock.h"
#include "views/home_view.h"

#include <QFile>
#include <QJsonArray>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono;

class UiHomeTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { UrlLauncher::setLaunchFunction({}); }

    void loadingHintBeforeTheFirstReading() {
        UiOptions options;
        // The adapter takes its time: the automatic attempt has not produced a reading yet.
        options.netshState[QStringLiteral("hang")] =
            QJsonArray{QStringLiteral("netsh wlan show interfaces")};
        options.netshState[QStringLiteral("hangMs")] = 3000;
        UiFixture ui;
        QVERIFY2(ui.start(options), qPrintable(ui.error));

        QVERIFY(ui.waitShown(QStringLiteral("loadingHint")));
        QVERIFY(!ui.shown(QStringLiteral("loadingSpinner")));
        QVERIFY(ui.shown(QStringLiteral("purchaseCard")));
        for (const char* block : {"sessionHero", "statusBanner", "emptyState", "apiWarning"})
            QVERIFY2(!ui.shown(QString::fromLatin1(block)), block);
        QVERIFY(ui.item(QStringLiteral("refreshButton"))->isEnabled());

        // A reading of the poll: the first reading's spinner, but no running bar, and the
        // refresh button stays as it is.
        ui.controller()->monitor()->refresh();
        QVERIFY(ui.waitShown(QStringLiteral("loadingSpinner")));
        QVERIFY(!ui.shown(QStringLiteral("refreshBar")));
        QVERIFY(ui.item(QStringLiteral("refreshButton"))->isEnabled());
        QVERIFY(
            ui.waitFor([&] { return ui.controller()->monitor()->snapshot().has_value(); }, 15000));
        QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
        QVERIFY(!ui.shown(QStringLiteral("loadingHint")));
    }

    // Only a reading the user asked for shows the running bar and disables the button; one
    // asked for while the poll's reading runs shows it until its own reading has ended.
    void runningBarOnlyForTheUsersReading() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.startSession());
        SessionMonitor* c = ui.controller()->monitor();
        QQuickItem* bar = ui.item(QStringLiteral("refreshBar"));
        QQuickItem* button = ui.item(QStringLiteral("refreshButton"));
        QVERIFY(bar && button);

        int barShown = 0;
        QObject::connect(bar, &QQuickItem::visibleChanged, bar,
                         [&] { barShown += bar->isVisible() ? 1 : 0; });
        ui.refresh();
        QCOMPARE(barShown, 0);
        QVERIFY(button->isEnabled());

        QSignalSpy loading(c, &SessionMonitor::loadingChanged);
        c->refresh(); // the poll's reading, under way
        QVERIFY(c->loading());
        QVERIFY(ui.click(button));
        QVERIFY(bar->isVisible());
        QVERIFY(!button->isEnabled());
        // The poll's reading ends first; the user's follows it, and the bar stays until then.
        QVERIFY(ui.waitFor([&] { return !bar->isVisible(); }, 15000));
        QCOMPARE(loading.count(), 4);
        QVERIFY(!c->loading());
        QVERIFY(button->isEnabled());
        QCOMPARE(barShown, 1);
    }

    void disconnectedBlock() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
        QVERIFY(ui.shown(QStringLiteral("statusBanner")));
        QVERIFY(!ui.shown(QStringLiteral("sessionHero")));
        QCOMPARE(ui.text(QStringLiteral("statusTitle")), ui.tr(QStringLiteral("disconnected")));
        QCOMPARE(ui.text(QStringLiteral("statusNetwork")),
                 ui.tr(QStringLiteral("network")) + ui.zone().ssid);
        QCOMPARE(ui.text(QStringLiteral("emptyText")), ui.tr(QStringLiteral("no_session")));
        QCOMPARE(ui.item(QStringLiteral("emptyIcon"))->property("color").value<QColor>(),
                 ui.themeColor(QStringLiteral("muted")));
        QVERIFY(ui.connectionButton(QStringLiteral("connect")));
        QVERIFY(ui.shown(QStringLiteral("scanTicketButton")));
        // Before any login nothing has failed: no warning card.
        QVERIFY(!ui.shown(QStringLiteral("apiWarning")));
    }

    void connectedBlock() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.startSession());
        QVERIFY(ui.shown(QStringLiteral("disconnectCard")));
        QVERIFY(ui.shown(QStringLiteral("sessionDetails")));
        QVERIFY(!ui.shown(QStringLiteral("statusBanner")));
        QVERIFY(!ui.shown(QStringLiteral("emptyState")));
        QVERIFY(ui.connectionButton(QStringLiteral("disconnect")));
        QVERIFY(!ui.connectionButton(QStringLiteral("connect")));

        QCOMPARE(ui.text(QStringLiteral("userChip")), UiFixture::demoVoucher());
        // One hour allowed, 14 min 23 s used.
        QCOMPARE(ui.text(QStringLiteral("heroTimeLeft")), QStringLiteral("45 min 37 s"));
        QCOMPARE(ui.item(QStringLiteral("heroTimeLeft"))->property("color").value<QColor>(),
                 ui.themeColor(QStringLiteral("text")));
        QCOMPARE(ui.text(QStringLiteral("percentText")), QStringLiteral("24 %"));
        QVERIFY(ui.shown(QStringLiteral("gauge")));
        QVERIFY(ui.shown(QStringLiteral("fact_address")));

        // Ten minutes before the end the time left turns to the error colour.
        ui.sim.advance(seconds(35 * 60 + 37));
        ui.refresh();
        QTRY_COMPARE(ui.text(QStringLiteral("heroTimeLeft")), QStringLiteral("10 min 0 s"));
        QCOMPARE(ui.item(QStringLiteral("heroTimeLeft"))->property("color").value<QColor>(),
                 ui.themeColor(QStringLiteral("error")));
        QCOMPARE(ui.item(QStringLiteral("gaugeFill"))->property("color").value<QColor>(),
                 ui.themeColor(QStringLiteral("error")));
    }

    void countdownMovesBetweenReadings() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.startSession());
        SessionMonitor* m = ui.controller()->monitor();
        m->stopPolling();
        // Read again on the test's clock, which then moves only when the test says.
        testClock.emplace();
        const auto restoreClock = qScopeGuard([] { testClock.reset(); });
        ui.refresh();
        const QDateTime readAt = *m->lastReadAt();
        const SessionSnapshot reading = *m->snapshot();
        QVERIFY(reading.sessionTimeLeft && reading.uptime);
        const auto uptimeShown = [&] {
            return ui.find(QStringLiteral("fact_uptime"))->property("value").toString();
        };

        seconds gone{0};
        for (const seconds step : {seconds(1), seconds(6)}) {
            testClock->advance(step);
            gone += step;
            QCOMPARE(ui.text(QStringLiteral("heroTimeLeft")),
                     Formatters::duration(*reading.sessionTimeLeft - gone));
            QCOMPARE(uptimeShown(), Formatters::duration(*reading.uptime + gone));
        }

        // The next reading sets the figures again, and they move on from it.
        ui.sim.advance(seconds(30));
        ui.refresh();
        const SessionSnapshot next = *m->snapshot();
        QCOMPARE(*m->lastReadAt(), readAt.addSecs(7));
        QCOMPARE(ui.text(QStringLiteral("heroTimeLeft")),
                 Formatters::duration(*next.sessionTimeLeft));
        QVERIFY(*next.sessionTimeLeft < *reading.sessionTimeLeft - seconds(7));
        testClock->advance(seconds(2));
        QCOMPARE(ui.text(QStringLiteral("heroTimeLeft")),
                 Formatters::duration(*next.sessionTimeLeft - seconds(2)));
    }

    void detailsStayUnfoldedAcrossRefreshes() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.startSession());
        QVERIFY(!ui.shown(QStringLiteral("sessionStatsCard")));
        QVERIFY(ui.click(QStringLiteral("detailsToggle")));
        QVERIFY(ui.waitShown(QStringLiteral("sessionStatsCard")));
        QCOMPARE(ui.text(QStringLiteral("detailsToggle")), ui.tr(QStringLiteral("hide_details")));
        QCOMPARE(ui.text(QStringLiteral("sourceText")),
                 ui.tr(QStringLiteral("source_label")) + ui.tr(QStringLiteral("source_rest")));
        QVERIFY(ui.shown(QStringLiteral("plan_profile")));
        QVERIFY(!ui.shown(QStringLiteral("noPlan")));

        ui.sim.advance(seconds(30));
        ui.refresh();
        QVERIFY(ui.shown(QStringLiteral("sessionStatsCard")));

        // The session ends: the panel goes, and starts folded the next time.
        ui.sim.endSession(UiFixture::demoVoucher());
        ui.refresh();
        QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
        QVERIFY(ui.startSession());
        QVERIFY(!ui.shown(QStringLiteral("sessionStatsCard")));
    }

    void expiredBlock() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
        QVERIFY(ui.expireVoucher());
        QTRY_COMPARE(ui.text(QStringLiteral("statusTitle")), ui.tr(QStringLiteral("expired")));
        QCOMPARE(ui.text(QStringLiteral("emptyText")),
                 ui.tr(QStringLiteral("voucher_expired_hint")));
        QCOMPARE(ui.item(QStringLiteral("statusIcon"))->property("color").value<QColor>(),
                 ui.themeColor(QStringLiteral("error")));
        QCOMPARE(ui.item(QStringLiteral("emptyIcon"))->property("name").toString(),
                 QStringLiteral("event_busy"));
        // Buying is the way on, first and filled; connecting with a new code and reading a
        // ticket still come after it.
        QQuickItem* buy = ui.connectionButton(QStringLiteral("buy"));
        QVERIFY(buy && buy->isVisible());
        QVERIFY(!ui.connectionButton(QStringLiteral("connect"))->isVisible());
        QVERIFY(ui.shown(QStringLiteral("connectSecondButton")));
        QVERIFY(ui.shown(QStringLiteral("scanTicketButton")));
        QVERIFY(buy->mapToScene(QPointF()).y() <
                ui.item(QStringLiteral("connectSecondButton"))->mapToScene(QPointF()).y());
        QList<QUrl> launched;
        UrlLauncher::setLaunchFunction([&](const QUrl& url) {
            launched.append(url);
            return true;
        });
        QVERIFY(ui.click(buy));
        QVERIFY(ui.waitFor([&] { return launched.size() == 1; }));
        QCOMPARE(launched[0], QUrl(ui.zone().purchaseUrl));
        QVERIFY(ui.click(QStringLiteral("connectSecondButton")));
        QVERIFY(ui.waitShown(QStringLiteral("voucherField")));
    }

    // The demo's 11-minute voucher runs out between two readings: the router removes the
    // session, and the next reading brings the used-up alert and the expired state.
    void voucherRunsOutOnScreen() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
        QVERIFY(ui.waitIdle());
        const QString code = QStringLiteral("VXMNTE");
        QVERIFY(QCoro::waitFor(ui.controller()->account()->login(code, code, true)).success);
        QVERIFY(ui.waitShown(QStringLiteral("sessionHero")));
        ui.sim.advance(seconds(660 - 6));
        ui.refresh();
        QVERIFY(ui.controller()->monitor()->snapshot()->connected);
        ui.sim.advance(seconds(15));
        QVERIFY(!ui.sim.hasSession(code));
        ui.refresh();
        QVERIFY(ui.waitShown(QStringLiteral("statusBanner")));
        QTRY_COMPARE(ui.text(QStringLiteral("statusTitle")), ui.tr(QStringLiteral("expired")));
        QVERIFY(ui.connectionButton(QStringLiteral("buy"))->isVisible());
        QVERIFY(ui.controller()->account()->voucherExpired());
    }

    // The same code tried again: the dialog gives way to the expired state, and says why.
    void usedUpCodeLeadsToTheExpiredState() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
        const QString code = QStringLiteral("VXMNTE");
        QVERIFY(ui.sim.openSession(code, QHostAddress(QStringLiteral("127.0.0.9"))));
        ui.sim.advance(seconds(660));
        QVERIFY(!ui.sim.hasSession(code));
        QVERIFY(ui.openConnectDialog());
        ui.typeText(code);
        ui.pressKey(Qt::Key_Return);
        QVERIFY(ui.waitGone(QStringLiteral("connectDialog"), 10000));
        QVERIFY(ui.waitFor([&] { return !ui.snackBarTexts().isEmpty(); }));
        QCOMPARE(ui.snackBarTexts().last(), ui.tr(QStringLiteral("login_uptime_limit")));
        QTRY_COMPARE(ui.text(QStringLiteral("statusTitle")), ui.tr(QStringLiteral("expired")));
        QVERIFY(ui.connectionButton(QStringLiteral("buy"))->isVisible());
    }

    void apiWarningOnlyForStatusPageFigures() {
        // With the wrong API password the figures come from the status page.
        {
            UiOptions options;
            options.api = UiOptions::Api::WrongPassword;
            UiFixture ui;
            QVERIFY2(ui.start(options), qPrintable(ui.error));
            QVERIFY(ui.startSession());
            QCOMPARE(ui.controller()->monitor()->snapshot()->source, QStringLiteral("html"));
            QVERIFY(ui.waitShown(QStringLiteral("apiWarning")));
            const QString key = *ui.controller()->monitor()->apiWarning();
            QCOMPARE(ui.text(QStringLiteral("apiWarningMessage")), ui.tr(key));
            QVERIFY(ui.click(QStringLiteral("apiWarningSettings")));
            QVERIFY(ui.waitShown(QStringLiteral("settingsScreen")));
        }
        // With the API answering, no warning.
        {
            UiFixture ui;
            QVERIFY2(ui.start(), qPrintable(ui.error));
            QVERIFY(ui.startSession());
            QCOMPARE(ui.controller()->monitor()->snapshot()->source, QStringLiteral("rest"));
            ui.settle();
            QVERIFY(!ui.shown(QStringLiteral("apiWarning")));
        }
    }

    void voucherFlagFromTheUserName_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("modeKey");
        QTest::newRow("VC prefix counts as a voucher") << "VC-1234"
                                                       << "user_mode_voucher";
        QTest::newRow("a member") << "rindra"
                                  << "user_mode_user";
    }

    void voucherFlagFromTheUserName() {
        QFETCH(QString, user);
        QFETCH(QString, modeKey);
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
        // A session opened elsewhere: nothing remembered, no voucher mode stored.
        ui.sim.addUser(HotspotSim::User::voucher(QStringLiteral("VC-1234")));
        QVERIFY(ui.sim.openSession(user));
        ui.refresh();
        QVERIFY(ui.waitShown(QStringLiteral("sessionHero")));
        QVERIFY(!ui.controller()->account()->isVoucher().has_value());
        QVERIFY(ui.click(QStringLiteral("detailsToggle")));
        QVERIFY(ui.waitShown(QStringLiteral("modeChip")));
        QCOMPARE(ui.text(QStringLiteral("modeChip")), ui.tr(modeKey));
    }

    // The header of the statistics keeps its title on one line in every language, the
    // longest source text (Malagasy) included.
    void statsHeaderTitleOnOneLine_data() {
        QTest::addColumn<QString>("locale");
        for (const char* locale : {"fr", "en", "mg"})
            QTest::newRow(locale) << QString::fromLatin1(locale);
    }

    void statsHeaderTitleOnOneLine() {
        QFETCH(QString, locale);
        UiFixture ui;
        UiOptions options;
        options.locale = locale;
        QVERIFY2(ui.start(options), qPrintable(ui.error));
        QVERIFY(ui.startSession());
        QVERIFY(ui.click(QStringLiteral("detailsToggle")));
        QVERIFY(ui.waitShown(QStringLiteral("sessionTitle")));
        ui.settle();
        QQuickItem* title = ui.item(QStringLiteral("sessionTitle"));
        QCOMPARE(title->property("lineCount").toInt(), 1);
        QVERIFY(!title->property("truncated").toBool());
        QVERIFY(!ui.item(QStringLiteral("sourceText"))->property("truncated").toBool());
    }

    // Both icon fonts know every icon name the screens use; without Segoe Fluent Icons (as
    // here) the bundled font draws them.
    void iconTablesNameTheSameIcons() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        const auto keys = [&](const char* table) {
            return ui
                .evaluate(QStringLiteral("Object.keys(Icons.%1).sort().join(',')")
                              .arg(QLatin1String(table)))
                .toString();
        };
        QVERIFY(!keys("fluent").isEmpty());
        QCOMPARE(keys("fluent"), keys("material"));
        QVERIFY(!ui.evaluate(QStringLiteral("Icons.systemIcons")).toBool());
        QCOMPARE(ui.evaluate(QStringLiteral("Icons.family")),
                 ui.evaluate(QStringLiteral("FluentTheme.iconFont")));
    }

    void pullToRefreshWaitsForTheRefresh() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
        // The next refresh takes a while: the adapter answers slowly.
        ui.netsh->set(QStringLiteral("hang"),
                      QJsonArray{QStringLiteral("netsh wlan show interfaces")});
        ui.netsh->set(QStringLiteral("hangMs"), 2000);

        QQuickItem* list = ui.item(QStringLiteral("homeList"));
        const QPoint from = list->mapToScene(QPointF(list->width() / 2, 120)).toPoint();
        QTest::mousePress(ui.view.get(), Qt::LeftButton, Qt::NoModifier, from);
        for (int dy = 10; dy <= 200; dy += 10) {
            QTest::mouseMove(ui.view.get(), from + QPoint(0, dy), 10);
        }
        QTest::mouseRelease(ui.view.get(), Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 200),
                            10);

        QVERIFY(ui.waitFor([&] { return list->property("refreshing").toBool(); }, 2000));
        QVERIFY(ui.controller()->monitor()->loading());
        // Once the list has sprung back, the indicator is still there, inside the list's
        // view, until the refresh is over; then it goes.
        QQuickItem* indicator = ui.item(QStringLiteral("pullIndicator"));
        const auto inView = [&] {
            const QRectF r = indicator->mapRectToItem(list, indicator->boundingRect());
            return indicator->isVisible() && r.top() >= 0 && r.bottom() <= list->height();
        };
        QVERIFY(ui.waitFor([&] { return !list->property("moving").toBool(); }, 1500));
        ui.settle(200);
        QVERIFY(ui.controller()->monitor()->loading());
        QVERIFY(inView());
        QVERIFY(ui.waitFor([&] { return !ui.controller()->monitor()->loading(); }, 10000));
        QVERIFY(ui.waitFor([&] { return !list->property("refreshing").toBool(); }, 2000));
        QVERIFY(ui.waitFor([&] { return !indicator->isVisible(); }, 2000));
        QVERIFY(ui.waitFor([&] { return list->property("contentY").toDouble() > -1; }, 2000));
    }

    void disconnectAsksFirst() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.startSession());

        // Declining changes nothing and shows nothing.
        QVERIFY(ui.click(ui.connectionButton(QStringLiteral("disconnect"))));
        QVERIFY(ui.waitShown(QStringLiteral("disconnectDialog")));
        QVERIFY(ui.click(QStringLiteral("disconnectCancel")));
        QVERIFY(ui.waitGone(QStringLiteral("disconnectDialog")));
        ui.settle();
        QVERIFY(ui.sim.hasSession(UiFixture::demoVoucher()));
        QVERIFY(ui.snackBarTexts().isEmpty());

        // Dismissing it by a click outside counts as declining.
        QVERIFY(ui.click(ui.connectionButton(QStringLiteral("disconnect"))));
        QVERIFY(ui.waitShown(QStringLiteral("disconnectDialog")));
        QTest::mouseClick(ui.view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 770));
        QVERIFY(ui.waitGone(QStringLiteral("disconnectDialog")));
        ui.settle();
        QVERIFY(ui.sim.hasSession(UiFixture::demoVoucher()));

        // Confirming logs out and shows the login service's message.
        QVERIFY(ui.click(ui.connectionButton(QStringLiteral("disconnect"))));
        QVERIFY(ui.waitShown(QStringLiteral("disconnectDialog")));
        QVERIFY(ui.click(QStringLiteral("disconnectConfirm")));
        QVERIFY(ui.waitFor([&] { return ui.snackBarTexts().size() == 1; }));
        QVERIFY(!ui.sim.hasSession(UiFixture::demoVoucher()));
        QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
    }

    // While the logout is sent and verified the disconnect button says so and takes no
    // second one; the notification-area icon's entry opens no second confirmation.
    void logoutShowsItsAttempt() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.startSession());
        SessionController* c = ui.controller();
        struct Seen {
            bool found = false;
            bool enabled = true;
            bool busy = false;
        };
        std::optional<Seen> seen;
        // Looked at the moment the logout starts, once the screen has taken the change in.
        const SignalRelay relay(c->account(), SIGNAL(loggingOutChanged()), [&] {
            if (!c->account()->loggingOut() || seen)
                return;
            QQuickItem* button = ui.connectionButton(QStringLiteral("disconnecting"));
            seen = Seen{button != nullptr, button && button->isEnabled(),
                        button && button->property("busy").toBool()};
            emit DesktopShell::current()->connectionToggleRequested();
        });

        QVERIFY(ui.click(ui.connectionButton(QStringLiteral("disconnect"))));
        QVERIFY(ui.waitShown(QStringLiteral("disconnectDialog")));
        QVERIFY(ui.click(QStringLiteral("disconnectConfirm")));
        QVERIFY(ui.waitFor([&] { return seen && !c->account()->loggingOut(); }));
        QVERIFY(seen->found);
        QVERIFY(!seen->enabled);
        QVERIFY(seen->busy);
        QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
        ui.settle();
        QVERIFY(!ui.shown(QStringLiteral("disconnectDialog")));
        QCOMPARE(ui.snackBarTexts().size(), 1);
    }

    // The hotspot's pages hang while it logs out: the button shows the attempt for as long
    // as it lasts, and neither it nor the icon's entry starts another one.
    void logoutAgainstAHangingHotspot() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.startSession());
        ui.holder->hotspotLogin()->requestTimeout = minutes(1);
        ui.sim.setWebSilent(true);
        QVERIFY(ui.click(ui.connectionButton(QStringLiteral("disconnect"))));
        QVERIFY(ui.waitShown(QStringLiteral("disconnectDialog")));
        QVERIFY(ui.click(QStringLiteral("disconnectConfirm")));
        QVERIFY(ui.waitFor([&] { return ui.connectionButton(QStringLiteral("disconnecting")); }));
        QQuickItem* busy = ui.connectionButton(QStringLiteral("disconnecting"));
        QVERIFY(busy->property("busy").toBool());
        QVERIFY(!busy->isEnabled());
        QVERIFY(!ui.connectionButton(QStringLiteral("disconnect")));
        emit DesktopShell::current()->connectionToggleRequested();
        ui.settle();
        QVERIFY(!ui.shown(QStringLiteral("disconnectDialog")));
        QVERIFY(ui.controller()->account()->loggingOut());

        // The hotspot cuts the connection: the logout fails, and may be tried again.
        ui.sim.setWebSilent(false);
        QVERIFY(ui.waitFor([&] { return !ui.controller()->account()->loggingOut(); }));
        QVERIFY(ui.waitFor([&] { return ui.connectionButton(QStringLiteral("disconnect")); }));
        QVERIFY(ui.connectionButton(QStringLiteral("disconnect"))->isEnabled());
        QVERIFY(ui.sim.hasSession(UiFixture::demoVoucher()));
        QVERIFY(ui.waitFor([&] { return ui.snackBarTexts().size() == 1; }));
    }

    // A member without a time limit: unlimited where the time left would be, in the hero,
    // the details, the icon's tooltip and the floating widget.
    void memberWithoutATimeLimit() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
        QVERIFY(QCoro::waitFor(ui.controller()->account()->login(
                                   QStringLiteral("rindra"), QStringLiteral("demo-membre"), false))
                    .success);
        QVERIFY(ui.waitShown(QStringLiteral("sessionHero")));
        QCOMPARE(ui.text(QStringLiteral("heroTimeLeft")), ui.tr(QStringLiteral("time_unlimited")));
        QCOMPARE(ui.item(QStringLiteral("heroTimeLeft"))->property("color").value<QColor>(),
                 ui.themeColor(QStringLiteral("text")));
        QVERIFY(ui.click(QStringLiteral("detailsToggle")));
        QVERIFY(ui.waitShown(QStringLiteral("sessionStatsCard")));
        QCOMPARE(ui.find(QStringLiteral("stat_time_left"))->property("value").toString(),
                 ui.tr(QStringLiteral("time_unlimited")));
        DesktopStatus* status = DesktopShell::current()->status();
        QCOMPARE(status->timeLeftText(), ui.tr(QStringLiteral("time_unlimited")));
        QVERIFY2(status->tooltip().contains(QString::fromUtf8("Restant : Illimité")),
                 qPrintable(status->tooltip()));

        // In English too, at once.
        QCoro::waitFor(ui.controller()->settings()->setLocale(QStringLiteral("en")));
        QTRY_COMPARE(ui.text(QStringLiteral("heroTimeLeft")), QStringLiteral("Unlimited"));
        QTRY_COMPARE(ui.find(QStringLiteral("stat_time_left"))->property("value").toString(),
                     QStringLiteral("Unlimited"));
        QCOMPARE(status->timeLeftText(), QStringLiteral("Unlimited"));
    }

    // Received is what came down to the computer (the router's bytes-out), sent what went
    // up: a 22 MiB download with 1.5 MiB sent reads so from the router's API and from its
    // status page alike, in the hero and in the details.
    void receivedIsWhatTheComputerDownloaded() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        ui.connectVoucher(UiFixture::demoVoucher());
        QVERIFY(ui.sim.addTraffic(UiFixture::demoVoucher(), 1'572'864, 23'068'672));
        ui.refresh();
        QVERIFY(ui.waitShown(QStringLiteral("sessionHero")));
        QVERIFY(ui.click(QStringLiteral("detailsToggle")));
        QVERIFY(ui.waitShown(QStringLiteral("sessionStatsCard")));
        const auto value = [&](const char* name) {
            return ui.find(QString::fromLatin1(name))->property("value").toString();
        };
        for (const bool statusPage : {false, true}) {
            if (statusPage) {
                ui.sim.setApiRefused(true);
                ui.refresh();
                QVERIFY(ui.waitShown(QStringLiteral("apiWarning")));
                QCOMPARE(ui.controller()->monitor()->snapshot()->source, QStringLiteral("html"));
            }
            QTRY_COMPARE(value("fact_received"), QStringLiteral("22.0 Mo"));
            QCOMPARE(value("fact_sent"), QStringLiteral("1.5 Mo"));
            QCOMPARE(value("stat_received"), QStringLiteral("22.0 Mo"));
            QCOMPARE(value("stat_sent"), QStringLiteral("1.5 Mo"));
        }
    }

    void purchasePage() {
        QList<QUrl> launched;
        UrlLauncher::setLaunchFunction([&](const QUrl& url) {
            launched.append(url);
            return true;
        });
        {
            UiFixture ui;
            QVERIFY2(ui.start(), qPrintable(ui.error));
            QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
            QVERIFY(ui.click(QStringLiteral("buyButton")));
            QVERIFY(ui.waitFor([&] { return launched.size() == 1; }));
            QCOMPARE(launched[0], QUrl(ui.zone().purchaseUrl));
            ui.settle();
            QVERIFY(ui.snackBarTexts().isEmpty());
        }
        // A scheme other than http or https never reaches the browser.
        {
            UiOptions options;
            options.purchaseUrl = QStringLiteral("ftp://wifizone.vorla.example/vouchers");
            UiFixture ui;
            QVERIFY2(ui.start(options), qPrintable(ui.error));
            QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
            QVERIFY(ui.click(QStringLiteral("buyButton")));
            QVERIFY(ui.waitFor([&] { return ui.snackBarTexts().size() == 1; }));
            QCOMPARE(ui.snackBarTexts(), QStringList{ui.tr(QStringLiteral("url_open_failed"))});
            QCOMPARE(launched.size(), 1);
        }
        // No purchase page: no card.
        {
            UiOptions options;
            options.purchaseUrl = QStringLiteral("   ");
            UiFixture ui;
            QVERIFY2(ui.start(options), qPrintable(ui.error));
            QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
            QVERIFY(!ui.shown(QStringLiteral("purchaseCard")));
        }
    }

    void backingOutOfTheScanScreens() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
        QVERIFY(ui.click(QStringLiteral("scanTicketButton")));
        QVERIFY(ui.waitShown(QStringLiteral("ticketOcrScreen")));
        // Nothing was read yet: the instruction, not "could not read".
        QCOMPARE(ui.text(QStringLiteral("scanTextMessage")),
                 QString::fromUtf8("Cadrez le code imprimé sur le ticket, puis capturez."));

        // From the QR screen, back returns to the ticket screen, not to its caller.
        QVERIFY(ui.click(QStringLiteral("switchToQr")));
        QVERIFY(ui.waitShown(QStringLiteral("qrScanScreen")));
        QVERIFY(ui.click(
            qobject_cast<QQuickItem*>(ui.find(QStringLiteral("qrScanScreen"))
                                          ->findChild<QObject*>(QStringLiteral("appBarBack")))));
        QVERIFY(ui.waitGone(QStringLiteral("qrScanScreen")));
        QVERIFY(ui.shown(QStringLiteral("ticketOcrScreen")));

        // Back from the ticket screen ends the ticket login without a message.
        QVERIFY(ui.click(QStringLiteral("appBarBack")));
        QVERIFY(ui.waitGone(QStringLiteral("ticketOcrScreen")));
        ui.settle();
        QVERIFY(ui.snackBarTexts().isEmpty());
        QVERIFY(!ui.shown(QStringLiteral("connectingDialog")));
        QVERIFY(ui.shown(QStringLiteral("emptyState")));
    }

    // The Wi-Fi wait shows only while a zone network is really being joined: not when the
    // computer is on one already, nor when none is in range (the flow then ends with the
    // message, and the banner names no network the computer is not on).
    void wifiWaitOnlyWhileAJoinRuns_data() {
        QTest::addColumn<bool>("onZone");
        QTest::newRow("on the zone's network") << true;
        QTest::newRow("none in range") << false;
    }

    void wifiWaitOnlyWhileAJoinRuns() {
        QFETCH(bool, onZone);
        UiOptions options;
        if (!onZone) {
            options.netshState[QStringLiteral("currentSsid")] = QString();
            options.netshState[QStringLiteral("inRange")] = QJsonArray{QStringLiteral("Voisin")};
        }
        UiFixture ui;
        QVERIFY2(ui.start(options), qPrintable(ui.error));
        QVERIFY(ui.waitFor([&] { return ui.controller()->monitor()->isPolling(); }));
        ui.refresh();
        QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
        QCOMPARE(ui.text(QStringLiteral("statusNetwork")),
                 onZone ? ui.tr(QStringLiteral("network")) + ui.zone().ssid
                        : QString::fromUtf8("Réseau : aucun WiFi de la zone"));
        // No modal wait blocks the screen while the network is checked: a second press
        // meanwhile starts nothing.
        QVERIFY(ui.click(ui.connectionButton(QStringLiteral("connect"))));
        QVERIFY(ui.click(ui.connectionButton(QStringLiteral("connect"))));
        bool waitShown = false;
        QVERIFY(ui.waitFor(
            [&] {
                waitShown = waitShown || ui.shown(QStringLiteral("connectingDialog"));
                return onZone ? ui.shown(QStringLiteral("connectDialog"))
                              : !ui.snackBarTexts().isEmpty();
            },
            15000));
        QVERIFY(!waitShown);
        ui.settle();
        QCOMPARE(ui.findAll(QStringLiteral("connectDialog")).size(), onZone ? 1 : 0);
        if (!onZone) {
            QCOMPARE(ui.snackBarTexts(), QStringList{ui.tr(QStringLiteral("wifi_not_in_range"))});
            QVERIFY(!ui.shown(QStringLiteral("connectDialog")));
        }
    }

    // No netsh and no system bus: Se connecter says that Wi-Fi is left to the user and
    // still opens the connect dialog.
    void withoutAWayToManageWifiTheConnectFlowGoesOn() {
#ifdef Q_OS_WIN
        QSKIP("Windows always has its own netsh (and an empty PATH loads no DLL)");
#endif
        QTemporaryDir nothing;
        const QByteArray path = qgetenv("PATH");
        const QByteArray bus = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
        const auto restore = qScopeGuard([&] {
            qputenv("PATH", path);
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus);
        });
        qputenv("PATH", QFile::encodeName(nothing.path()));
        qputenv("DBUS_SYSTEM_BUS_ADDRESS",
                "unix:path=" + QFile::encodeName(nothing.filePath(QStringLiteral("no-bus"))));
        UiOptions options;
        options.fakeNetsh = false;
        UiFixture ui;
        QVERIFY2(ui.start(options), qPrintable(ui.error));
        QVERIFY(ui.waitFor([&] { return ui.controller()->monitor()->isPolling(); }));
        ui.refresh();
        QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
        QVERIFY(ui.click(ui.connectionButton(QStringLiteral("connect"))));
        QVERIFY(ui.waitShown(QStringLiteral("connectDialog")));
        QCOMPARE(ui.snackBarTexts(), QStringList{ui.tr(QStringLiteral("wifi_unmanaged"))});
    }
};

QTEST_MAIN(UiHomeTest)
#include "test_ui_home.moc"
