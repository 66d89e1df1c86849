// The program on the desktop, in the real interface over the zone simulator: what closing
// the window does with and without the notification-area icon, the icon's menu and
// tooltip, the floating widget, and an alert the desktop cannot show.

#include "ui_fixture.h"

#include "core/utils/formatters.h"
#include "desktop/desktop_shell.h"
#include "log_capture.h"
#include "providers/session_controller.h"
#include "services/notification_service.h"
#include "test_clock.h"

#include <QCoroTask>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>

namespace {
struct Shell {
    DesktopShell* shell = DesktopShell::current();
    int quits = 0;
    explicit Shell(bool trayAvailable) {
        shell->setTrayAvailable(trayAvailable);
        shell->quit = [this] { ++quits; };
    }
};

// The widget is a window of its own, outside the root's item tree.
QQuickWindow* floatingWidget() {
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->objectName() == QLatin1String("floatingWidget"))
            return qobject_cast<QQuickWindow*>(window);
    return nullptr;
}

QString textIn(QQuickWindow* window, const QString& objectName) {
    auto* item = window->findChild<QQuickItem*>(objectName);
    return item ? item->property("text").toString() : QString();
}
} // namespace

class UiDesktopTest : public QObject {
    Q_OBJECT

private slots:
    // With the icon up, closing only hides the window (the notice comes once); the menu
    // brings it back and its quit entry ends the program.
    void closingKeepsRunningInTheNotificationArea() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        Shell s(true);
        QVERIFY(s.shell->trayShown());
        QVERIFY(s.shell->tray()->isVisible());

        LogCapture log; // no desktop here: the notice's attempt is all there is to see
        for (int i = 0; i < 2; ++i) {
            QVERIFY(ui.view->isVisible());
            ui.view->close();
            QTRY_VERIFY(!ui.view->isVisible());
            QCOMPARE(s.quits, 0);
            s.shell->tray()->openAction()->trigger();
            QTRY_VERIFY(ui.view->isVisible());
        }
#ifdef VORLA_HAS_DBUS
        // Windows shows the notice as the icon's own balloon, which leaves no trace here.
        QTRY_COMPARE(log.count(QStringLiteral("FreedesktopNotifier.present error")), 1);
#endif

        // Ending, the window may close for good (an application's quit asks it to).
        bool closed = false;
        s.shell->quit = [&] {
            ++s.quits;
            closed = ui.view->close();
        };
        s.shell->tray()->quitAction()->trigger();
        QCOMPARE(s.quits, 1);
        QVERIFY(closed);
    }

    void closingEndsTheProgramWithoutTheIcon_data() {
        QTest::addColumn<bool>("trayAvailable");
        QTest::addColumn<bool>("pinned");
        QTest::newRow("switch off") << true << false;
        QTest::newRow("no notification area") << false << true;
    }
    void closingEndsTheProgramWithoutTheIcon() {
        QFETCH(bool, trayAvailable);
        QFETCH(bool, pinned);
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        Shell s(trayAvailable);
        QCoro::waitFor(ui.controller()->settings()->setPinnedNotification(pinned));
        QVERIFY(!s.shell->tray()->isVisible());
        ui.view->close();
        QCOMPARE(s.quits, 1);
    }

    // The icon's tooltip and connection entry follow the session; the entry opens the same
    // dialogs as the window's buttons.
    void trayFollowsTheSession() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        Shell s(true);
        QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
        TrayIcon* tray = s.shell->tray();
        QCOMPARE(tray->toolTip(), QString::fromUtf8("Vorla Wifi — Déconnecté"));
        QCOMPARE(tray->connectionAction()->text(), ui.tr(QStringLiteral("connect")));
        QCOMPARE(tray->quitAction()->text(), QStringLiteral("Quitter"));

        ui.view->hide();
        tray->connectionAction()->trigger();
        QTRY_VERIFY(ui.view->isVisible());
        QVERIFY(ui.waitShown(QStringLiteral("connectDialog")));
        ui.pressKey(Qt::Key_Escape);
        QVERIFY(ui.waitGone(QStringLiteral("connectDialog")));

        QVERIFY(ui.startSession());
        QTRY_VERIFY(
            tray->toolTip().startsWith(QString::fromUtf8("Vorla Wifi — Connecté\nRestant : ")));
        QVERIFY(tray->toolTip().contains(QString::fromUtf8("Données : ")));
        QCOMPARE(tray->connectionAction()->text(), ui.tr(QStringLiteral("disconnect")));
        tray->connectionAction()->trigger();
        QVERIFY(ui.waitShown(QStringLiteral("disconnectDialog")));
    }

    // The floating widget: a frameless window above the others with the figures; it keeps
    // the place it was moved to, and a double click opens the main window.
    void floatingWidgetShowsTheFiguresAndKeepsItsPlace() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.startSession());
        QVERIFY(ui.click(QStringLiteral("settingsButton")));
        QVERIFY(ui.waitShown(QStringLiteral("settingsScreen")));
        ui.settle();
        QVERIFY(ui.click(QStringLiteral("floatingWidgetSwitch")));
        QTRY_VERIFY(ui.controller()->settings()->floatingWidget());
        QVERIFY(ui.snackBarTexts().isEmpty());
        QCOMPARE(QSettings(ui.settingsPath(), QSettings::IniFormat)
                     .value(QStringLiteral("vorla_floating_widget"))
                     .toBool(),
                 true);

        QQuickWindow* widget = nullptr;
        QTRY_VERIFY((widget = floatingWidget()) && widget->isVisible());
        const Qt::WindowFlags flags = widget->flags();
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(flags.testFlag(Qt::Tool));
        QVERIFY(widget->transientParent() == nullptr);
        QTRY_VERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"))
                        .match(textIn(widget, QStringLiteral("widgetTimeLeft")))
                        .hasMatch());
        QVERIFY(textIn(widget, QStringLiteral("widgetPercent")).endsWith(QStringLiteral(" %")));
        QVERIFY(textIn(widget, QStringLiteral("widgetData"))
                    .startsWith(QString::fromUtf8("Données : ")));
        QVERIFY(!textIn(widget, QStringLiteral("widgetData")).endsWith(QString::fromUtf8("—")));

        widget->setPosition(130, 140);
        QTRY_COMPARE(QSettings(ui.settingsPath(), QSettings::IniFormat)
                         .value(QStringLiteral("vorla_floating_widget_position"))
                         .toString(),
                     QStringLiteral("130,140"));

        // Off and on again: a new window, at the kept place.
        QCoro::waitFor(ui.controller()->settings()->setFloatingWidget(false));
        QTRY_VERIFY(!floatingWidget());
        QCoro::waitFor(ui.controller()->settings()->setFloatingWidget(true));
        QTRY_VERIFY((widget = floatingWidget()) && widget->isVisible());
        QCOMPARE(widget->position(), QPoint(130, 140));

        ui.view->hide();
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        QTest::mouseDClick(widget, Qt::LeftButton, {}, QPoint(40, 40));
        QTRY_VERIFY(ui.view->isVisible());
    }

    // The home screen, the icon's tooltip and the floating widget show the same figures at
    // every moment between two readings: the time left and the share used move together,
    // also across a gap of many seconds.
    void theDisplaysAgreeBetweenReadings() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        Shell s(true);
        QVERIFY(ui.startSession());
        ui.controller()->monitor()->stopPolling();
        QCoro::waitFor(ui.controller()->settings()->setFloatingWidget(true));
        QQuickWindow* widget = nullptr;
        QTRY_VERIFY((widget = floatingWidget()) && widget->isVisible());
        testClock.emplace();
        const auto restoreClock = qScopeGuard([] { testClock.reset(); });
        ui.refresh();
        const SessionSnapshot reading = *ui.controller()->monitor()->snapshot();
        QVERIFY(reading.sessionTimeLeft && reading.uptime);

        std::chrono::seconds gone{0};
        for (const int step : {0, 1, 36, 37, 600}) {
            testClock->advance(std::chrono::seconds(step));
            gone += std::chrono::seconds(step);
            const SessionSnapshot live = SessionCountdown::advanced(reading, gone);
            const QString percent = Formatters::percent(live.usagePercent());
            const QByteArray at = QByteArray::number(qint64(gone.count())) + " s on";
            QVERIFY2(!percent.isEmpty(), at);
            QCOMPARE(ui.text(QStringLiteral("heroTimeLeft")),
                     Formatters::duration(live.sessionTimeLeft));
            QCOMPARE(textIn(widget, QStringLiteral("widgetTimeLeft")),
                     Formatters::clock(live.sessionTimeLeft));
            QVERIFY2(
                s.shell->tray()->toolTip().contains(QStringLiteral("Restant : ") +
                                                    Formatters::minutesLeft(live.sessionTimeLeft)),
                at + qPrintable(s.shell->tray()->toolTip()));
            QCOMPARE(ui.text(QStringLiteral("percentText")), percent);
            QCOMPARE(textIn(widget, QStringLiteral("widgetPercent")), percent);
        }
        // The share did move meanwhile: a frozen one would not have been seen otherwise.
        QVERIFY(Formatters::percent(reading.usagePercent()) !=
                textIn(widget, QStringLiteral("widgetPercent")));
    }

    // The router gone in the last ten minutes: the icon leaves "Expiration imminente" for
    // the router's state with the figures of the last reading and its time; the widget
    // the same, greyed; neither counts down until the router answers again.
    void routerAwayShowsTheLastKnownStateOutsideTheWindow() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        Shell s(true);
        ui.controller()->monitor()->stopPolling();
        ui.connectVoucher(QStringLiteral("VXMNTE"));
        ui.sim.advance(std::chrono::seconds(61));
        QVERIFY(ui.sim.addTraffic(QStringLiteral("VXMNTE"), 1'500'000, 22'000'000));
        ui.refresh();
        TrayIcon* tray = s.shell->tray();
        DesktopStatus* status = s.shell->status();
        QTRY_VERIFY2(tray->toolTip().startsWith(
                         QString::fromUtf8("Vorla Wifi — Expiration imminente\nRestant : 9 min")),
                     qPrintable(tray->toolTip()));
        QCoro::waitFor(ui.controller()->settings()->setFloatingWidget(true));
        QQuickWindow* widget = nullptr;
        QTRY_VERIFY((widget = floatingWidget()) && widget->isVisible());
        QTRY_COMPARE(textIn(widget, QStringLiteral("widgetTimeLeft")), QStringLiteral("00:09:59"));

        ui.sim.setApiRefused(true);
        ui.sim.setWebRefused(true);
        ui.refresh();
        QVERIFY(ui.controller()->monitor()->routerUnreachable());
        const QString readAt =
            ui.controller()->monitor()->lastReadAt()->toString(QStringLiteral("HH:mm"));
        QCOMPARE(status->state(), DesktopStatus::State::LastKnown);
        QCOMPARE(tray->toolTip(),
                 QString::fromUtf8("Vorla Wifi — Le routeur de la zone est injoignable\n"
                                   "dernière lecture ") +
                     readAt + QString::fromUtf8("\nRestant : 9 min\nDonnées : 22.4 Mo"));
        QCOMPARE(tray->connectionAction()->text(), ui.tr(QStringLiteral("disconnect")));
        QCOMPARE(textIn(widget, QStringLiteral("widgetData")),
                 ui.tr(QStringLiteral("last_read")) + readAt);
        QCOMPARE(widget->findChild<QQuickItem*>(QStringLiteral("widgetIcon"))
                     ->property("color")
                     .value<QColor>(),
                 ui.themeColor(QStringLiteral("muted")));
        // A minute and a half later, the figures have not moved.
        testClock.emplace();
        const auto restoreClock = qScopeGuard([] { testClock.reset(); });
        testClock->advance(std::chrono::seconds(90));
        QCOMPARE(textIn(widget, QStringLiteral("widgetTimeLeft")), QStringLiteral("00:09:59"));
        QVERIFY(tray->toolTip().contains(QStringLiteral("9 min")));

        // The router back: live figures again.
        testClock.reset();
        ui.sim.setApiRefused(false);
        ui.sim.setWebRefused(false);
        ui.refresh();
        QTRY_COMPARE(status->state(), DesktopStatus::State::TimeLow);
        QVERIFY(tray->toolTip().startsWith(QString::fromUtf8("Vorla Wifi — Expiration imminente")));
        QTRY_VERIFY(textIn(widget, QStringLiteral("widgetData"))
                        .startsWith(QString::fromUtf8("Données : ")));
    }

    // The settings rows in desktop words; without a notification area the pinned row says
    // that closing ends the program.
    void settingsDescribeTheSwitchesForTheDesktop() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        Shell s(false);
        QVERIFY(ui.click(QStringLiteral("settingsButton")));
        QVERIFY(ui.waitShown(QStringLiteral("settingsScreen")));
        QVERIFY(ui.itemWithText(ui.tr(QStringLiteral("tray_unavailable"))));
        QVERIFY(ui.itemWithText(ui.tr(QStringLiteral("floating_widget_summary_desktop"))));
        s.shell->setTrayAvailable(true);
        QTRY_VERIFY(ui.itemWithText(ui.tr(QStringLiteral("pinned_summary_desktop"))));
    }

    // The demo's 11-minute voucher a minute in: the expiry alert of the refresh reaches
    // the window, since this desktop shows no notifications.
    void alertWithoutDesktopNotificationsReachesTheWindow() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        ui.connectVoucher(QStringLiteral("VXMNTE"));
        QVERIFY(ui.waitShown(QStringLiteral("sessionHero")));
        QVERIFY(ui.snackBarTexts().isEmpty());
        ui.sim.advance(std::chrono::seconds(61));
        ui.refresh();
        QTRY_COMPARE(ui.snackBarTexts().size(), 1);
        QVERIFY2(ui.snackBarTexts().first().startsWith(
                     QStringLiteral("Expiration imminente\nTemps restant : 00:09:5")),
                 qPrintable(ui.snackBarTexts().first()));
    }
};

QTEST_MAIN(UiDesktopTest)
#include "test_ui_desktop.moc"
