// Renders every screen and state of the interface to PNG files, from the real program
// state against the zone simulator on loopback (see UiFixture).
//
//   ui_screenshots OUTPUT_DIR [--lang fr,en,mg] [--theme light,dark] [--state a,b,...]
//                  [--height 688] [--text-scale 1.5]
//
// Themes: light, dark, and the system's high-contrast themes contrast-black and
// contrast-white (Windows' "High Contrast Black" and "High Contrast White" colours).
// --text-scale draws the text at the system's text size (1.5 for 150 %); the files then end
// in -text150.
//
// Files are named <state>-<lang>-<theme>.png. The window has the size the program gives
// its own on the screen Qt reports (QT_QPA_PLATFORM's screen, QT_SCALE_FACTOR), so that a
// picture shows what a user of that screen sees; --height sets another height.

#include "made_history.h"
#include "test_clock.h"
#include "ui_fixture.h"

#include "data/sources/hotspot_login.h"
#include "desktop/desktop_shell.h"
#include "desktop/status_icon.h"
#include "history/session_history.h"
#include "main_window.h"
#include "providers/session_controller.h"
#include "views/home_view.h"

#include <QCommandLineParser>
#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

// One row of the table that main() works through, once per language and theme. options edits the
// start options before the fixture exists, prepare then drives the running interface into the
// state, and picture takes the image, which main() asks for only when prepare returned true. Rows
// are filled by position, so a row with its own picture must also give options.
struct Shot {
    QString state;
    // Returning false counts as a failed picture and no file is written, so a step that timed out
    // must be passed on and not swallowed.
    std::function<bool(UiFixture&)> prepare;
    // Runs after main() has set language, theme, text scale and height, so what a row writes here
    // wins. The default leaves them as they are.
    std::function<void(UiOptions&)> options = [](UiOptions&) {};
    // The picture; the main window's by default.
    std::function<QImage(UiFixture&)> picture = [](UiFixture& ui) { return ui.grab(); };
};

// The floating widget's own window, shown over a plain backdrop as on a desktop.
QImage grabFloatingWidget(UiFixture&) {
    // The widget is a top-level window of its own and not an item of the main view, so it is
    // looked for among the application's windows.
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* widget = qobject_cast<QQuickWindow*>(window);
        // grabWindow() belongs to QQuickWindow, hence the cast; a window of another kind gives
        // null and is passed over.
        if (!widget || widget->objectName() != QLatin1String("floatingWidget"))
            continue;
        const QImage own = widget->grabWindow();
        // A margin of 24 pixels on each side: a 200 x 60 grab gives a 248 x 108 picture.
        QImage picture(own.size() + QSize(48, 48), QImage::Format_RGB32);
        // A new QImage holds undefined pixels until it is filled. The fill is also what shows
        // through wherever the widget is translucent.
        picture.fill(QColor(0x4a, 0x6f, 0x8c));
        QPainter painter(&picture);
        painter.drawImage(QPoint(24, 24), own);
        return picture;
    }
    // A null image when the widget is not there; main() counts it as a failure instead of saving
    // it.
    return {};
}

bool showFloatingWidget(UiFixture& ui) {
    // Blocks until the setting's coroutine has ended, while events still run; the window itself
    // may come up later, which the wait below covers.
    QCoro::waitFor(ui.controller()->settings()->setFloatingWidget(true));
    // Waits for the window to be exposed, not merely created, because grabFloatingWidget() needs
    // one that is being rendered.
    return ui.waitFor([] {
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->objectName() == QLatin1String("floatingWidget") && window->isExposed())
                return true;
        return false;
    });
}

// The notification-area icon in its four states, large and at tray size.
QImage drawTrayIcons(UiFixture&) {
    // The order here is the order of the columns, from left to right.
    const QList<DesktopStatus::State> states{
        DesktopStatus::State::Connected, DesktopStatus::State::TimeLow,
        DesktopStatus::State::LastKnown, DesktopStatus::State::NotConnected};
    // One column of 96 pixels per state plus a margin of 12 at both ends: four states give 4 * 96
    // + 24 = 408 pixels, by 144 high.
    QImage picture(int(states.size()) * 96 + 24, 96 + 48, QImage::Format_RGB32);
    picture.fill(QColor(0x2b, 0x2b, 0x2b));
    QPainter painter(&picture);
    for (int i = 0; i < states.size(); ++i) {
        const QIcon icon = statusIcon(states[i]);
        // Both sizes share one centre line, 40 pixels into the column. For i = 1 the large icon
        // starts at x = 116 and the small one at 136, and 116 + 32 and 136 + 12 both give 148.
        painter.drawPixmap(12 + i * 96 + 8, 8, icon.pixmap(64));
        painter.drawPixmap(12 + i * 96 + 28, 96 + 8, icon.pixmap(24));
    }
    return picture;
}

// The click itself waits for its item to show, so calls can be chained with && right after a
// screen change. If the click fails, the wait for the next screen is skipped.
bool clickAndWait(UiFixture& ui, const QString& item, const QString& shown) {
    return ui.click(item) && ui.waitShown(shown);
}

// The list of the home screen scrolled to its end.
void scrollToEnd(UiFixture& ui, const QString& list) {
    QQuickItem* flick = ui.item(list);
    if (!flick)
        return;
    // Content shorter than the list would give a negative end: 600 high in a list of 700 gives
    // -100, held at 0, while 1000 in 700 gives 300. The height is read once, so callers settle
    // first; content that grows later is not followed.
    const double end = qMax(0.0, flick->property("contentHeight").toDouble() - flick->height());
    flick->setProperty("contentY", end);
}

bool startSession(UiFixture& ui) {
    return ui.startSession();
}

// A session read, then the router switched off: the last state, and when it was read.
bool routerGone(UiFixture& ui) {
    // The session has to be read before the router goes, otherwise there is no last state to show.
    if (!startSession(ui))
        return false;
    // With polling stopped, the refresh below is the attempt that fails, and no later poll changes
    // the card while it is being pictured.
    ui.controller()->monitor()->stopPolling();
    // The API and the web pages are refused together, so that neither of them can still answer for
    // the router.
    ui.sim.setApiRefused(true);
    ui.sim.setWebRefused(true);
    ui.refresh();
    // The attempt shown, then its time.
    return ui.waitShown(QStringLiteral("routerUnreachable")) && ui.waitFor([&] {
        return !ui.item(QStringLiteral("retryButton"))->property("busy").toBool();
    });
}

bool openConnectDialog(UiFixture& ui) {
    return ui.openConnectDialog();
}

// Presses Tab until the keyboard focus is on the named item (or inside it), so that the
// picture shows the focus ring there.
bool tabTo(UiFixture& ui, const QString& name) {
    // Lets a screen or dialog that has just opened finish its transition before the first Tab is
    // sent to it.
    ui.settle();
    // Tab goes round in a circle, so without a limit a name that cannot take the focus would loop
    // for ever. The item must be reached within 20 presses.
    for (int i = 0; i < 20; ++i) {
        ui.pressKey(Qt::Key_Tab);
        // The focus may sit on a child of the named control, so the walk goes up through the
        // parents. With no focused item the loop body is skipped and the next Tab is tried.
        for (QQuickItem* item = ui.view->activeFocusItem(); item; item = item->parentItem())
            if (item->objectName() == name) {
                // Gives the focus ring time to be drawn before the picture.
                ui.settle();
                return true;
            }
    }
    return false;
}

// The table of states, in the order in which they are drawn. The first field is both the name that
// --state selects and the start of the file name, so it must stay unique or one picture overwrites
// another.
QList<Shot> shots() {
    // Fills the options position in rows that change nothing there but need their own picture
    // function after it.
    const auto keepOptions = [](UiOptions&) {};
    return {
        {QStringLiteral("home-loading"),
         [](UiFixture& ui) {
             // The adapter does not answer yet: the first reading is still to come.
             ui.controller()->monitor()->refresh();
             // The reading is started on the monitor and not through ui.refresh(), which runs a
             // refresh to its end and would return only once the spinner's reason was over.
             return ui.waitShown(QStringLiteral("loadingSpinner"));
         },
         [](UiOptions& o) {
             // Must be set in the options, as the first reading belongs to start-up. The 20000 ms
             // outlast the 8000 ms that waitShown() allows by default, so the spinner is still
             // there when the picture is taken.
             o.netshState[QStringLiteral("hang")] =
                 QJsonArray{QStringLiteral("netsh wlan show interfaces")};
             o.netshState[QStringLiteral("hangMs")] = 20000;
         }},
        {QStringLiteral("home-disconnected"),
         [](UiFixture& ui) { return ui.waitShown(QStringLiteral("emptyState")); }},
        {QStringLiteral("home-connected"), [](UiFixture& ui) { return startSession(ui); }},
        {QStringLiteral("home-details"),
         [](UiFixture& ui) {
             if (!startSession(ui) || !ui.click(QStringLiteral("detailsToggle")) ||
                 !ui.waitShown(QStringLiteral("sessionStatsCard")))
                 return false;
             // Opening the details makes the list longer; scrolling before that has settled would
             // stop short of the real end.
             ui.settle();
             scrollToEnd(ui, QStringLiteral("homeList"));
             return true;
         }},
        {QStringLiteral("home-expired"),
         [](UiFixture& ui) {
             // expireVoucher() moves the test clock ten minutes on. An expired voucher is shown on
             // the empty state, not on a session card, so that is what is waited for.
             return ui.expireVoucher() && ui.waitShown(QStringLiteral("emptyState"));
         }},
        {QStringLiteral("home-api-warning"), [](UiFixture& ui) { return startSession(ui); },
         [](UiOptions& o) { o.api = UiOptions::Api::WrongPassword; }},
        // The same scrolled to its end: where the window is shorter the card is below the fold.
        {QStringLiteral("home-api-warning-end"),
         [](UiFixture& ui) {
             if (!startSession(ui))
                 return false;
             ui.settle();
             scrollToEnd(ui, QStringLiteral("homeList"));
             return true;
         },
         [](UiOptions& o) { o.api = UiOptions::Api::WrongPassword; }},
        {QStringLiteral("home-unreachable"), routerGone},
        {QStringLiteral("home-unreachable-retrying"),
         [](UiFixture& ui) {
             // Retry pressed: the attempt shows for as long as the picture takes.
             if (!routerGone(ui))
                 return false;
             // Against a refusing simulator the attempt fails almost at once, so the button is
             // made to stay busy for a minute. This has to come after routerGone(), which waits
             // for the button to stop being busy and would time out at 8 seconds.
             for (HomeView* view : ui.root()->findChildren<HomeView*>())
                 view->minimumBusy = std::chrono::minutes(1);
             return ui.click(QStringLiteral("retryButton")) && ui.waitFor([&] {
                 return ui.item(QStringLiteral("retryButton"))->property("busy").toBool();
             });
         }},
        {QStringLiteral("home-logging-out"),
         [](UiFixture& ui) {
             // The hotspot's pages hang: the logout waits for its answer.
             if (!startSession(ui))
                 return false;
             // Raised before the click, so that the logout request does not give up while the
             // dialog closes and the picture is taken.
             ui.holder->hotspotLogin()->requestTimeout = std::chrono::minutes(1);
             ui.sim.setWebSilent(true);
             // The order follows the user's path. The dialog must be gone before the picture, or
             // it would still cover the home screen, and loggingOut() confirms that the request is
             // under way.
             return ui.click(ui.connectionButton(QStringLiteral("disconnect"))) &&
                    ui.waitShown(QStringLiteral("disconnectDialog")) &&
                    ui.click(QStringLiteral("disconnectConfirm")) &&
                    ui.waitGone(QStringLiteral("disconnectDialog")) &&
                    ui.waitFor([&] { return ui.controller()->account()->loggingOut(); });
         },
         keepOptions,
         [](UiFixture& ui) {
             // Grabbed first, because the next line lets the logout finish and the state to be
             // pictured is then over.
             const QImage picture = ui.grab();
             // The logout ends while the interface that waits for it is still there.
             ui.sim.setWebSilent(false);
             // main() destroys the fixture soon after this returns. The result is not needed, as
             // the picture is already taken.
             ui.waitFor([&] { return !ui.controller()->account()->loggingOut(); });
             return picture;
         }},
        {QStringLiteral("home-member"),
         [](UiFixture& ui) {
             // A member account without a time limit.
             return ui.waitShown(QStringLiteral("emptyState")) &&
                    QCoro::waitFor(ui.controller()->account()->login(QStringLiteral("rindra"),
                                                                     QStringLiteral("demo-membre"),
                                                                     false))
                        .success &&
                    ui.waitShown(QStringLiteral("sessionHero"));
         }},
        {QStringLiteral("home-member-details"),
         [](UiFixture& ui) {
             // Logs in through the account object and not through the dialog. The success flag is
             // checked, so a refused login fails the shot instead of looking for details that are
             // not there.
             if (!ui.waitShown(QStringLiteral("emptyState")) ||
                 !QCoro::waitFor(ui.controller()->account()->login(QStringLiteral("rindra"),
                                                                   QStringLiteral("demo-membre"),
                                                                   false))
                      .success ||
                 !ui.click(QStringLiteral("detailsToggle")) ||
                 !ui.waitShown(QStringLiteral("sessionStatsCard")))
                 return false;
             ui.settle();
             scrollToEnd(ui, QStringLiteral("homeList"));
             return true;
         }},
        {QStringLiteral("home-unreachable-no-session"),
         [](UiFixture& ui) {
             // The same refusal as in routerGone(), but with no session read before it, so there
             // is no last state to fall back on.
             if (!ui.waitShown(QStringLiteral("emptyState")))
                 return false;
             ui.sim.setApiRefused(true);
             ui.sim.setWebRefused(true);
             ui.refresh();
             return ui.waitShown(QStringLiteral("routerUnreachable")) && ui.waitFor([&] {
                 return !ui.item(QStringLiteral("retryButton"))->property("busy").toBool();
             });
         }},
        {QStringLiteral("connect-wifi-wait"),
         [](UiFixture& ui) {
             // Away from the zone's network, which never comes up: the wait and its Cancel.
             if (!ui.waitFor([&] { return ui.controller()->monitor()->isPolling(); }))
                 return false;
             // Once polling runs, one full refresh makes sure the interface has taken in that the
             // adapter is on no network before Connect is pressed.
             ui.refresh();
             return ui.waitShown(QStringLiteral("emptyState")) &&
                    ui.click(ui.connectionButton(QStringLiteral("connect"))) &&
                    ui.waitShown(QStringLiteral("connectingCancel"));
         },
         [](UiOptions& o) {
             // Replaces the whole adapter state: joined to nothing, the zone's network in range,
             // and a join that does not complete. The wait for it lasts 2000 ms by default, of
             // which the settling before the picture takes 450.
             o.netshState =
                 QJsonObject{{QStringLiteral("currentSsid"), QString()},
                             {QStringLiteral("inRange"), QJsonArray{ZoneConfig::shipped().ssid}},
                             {QStringLiteral("connectAfterPolls"), -1}};
         }},
        {QStringLiteral("disconnect-confirm"),
         [](UiFixture& ui) {
             // Stops with the question open; nothing is confirmed, so the session goes on running
             // behind the dialog.
             return startSession(ui) &&
                    ui.click(ui.connectionButton(QStringLiteral("disconnect"))) &&
                    ui.waitShown(QStringLiteral("disconnectDialog"));
         }},
        {QStringLiteral("connect-location"), [](UiFixture& ui) { return openConnectDialog(ui); },
         [](UiOptions& o) { o.netshState[QStringLiteral("locationDenied")] = true; }},
        {QStringLiteral("connect-voucher"), [](UiFixture& ui) { return openConnectDialog(ui); }},
        {QStringLiteral("connect-member"),
         [](UiFixture& ui) {
             if (!openConnectDialog(ui) || !ui.click(QStringLiteral("memberTab")))
                 return false;
             // Keys go to whatever has the focus, so typing must wait until the member tab has
             // handed it to the user name field. The field can be null while the tab is still
             // being built.
             const bool focused = ui.waitFor([&] {
                 QQuickItem* field = ui.item(QStringLiteral("usernameField"));
                 return field && field->hasActiveFocus();
             });
             ui.typeText(QStringLiteral("rindra"));
             // Text typed without the focus may have gone elsewhere, so the shot then counts as
             // failed.
             return focused;
         }},
        {QStringLiteral("connect-error"),
         [](UiFixture& ui) {
             // Connect is pressed with the voucher field as the dialog opened it, with nothing
             // typed, and that is what brings up the error.
             return openConnectDialog(ui) && ui.click(QStringLiteral("connectButton")) &&
                    ui.waitShown(QStringLiteral("connectError"));
         }},
        {QStringLiteral("floating-widget"),
         [](UiFixture& ui) { return startSession(ui) && showFloatingWidget(ui); }, keepOptions,
         grabFloatingWidget},
        {QStringLiteral("floating-widget-low"),
         [](UiFixture& ui) {
             // The 11-minute voucher two minutes in: the time runs low.
             ui.connectVoucher(QStringLiteral("VXMNTE"));
             // An 11-minute voucher has 660 seconds; 125 seconds on, 535 are left, just under nine
             // minutes.
             ui.sim.advance(std::chrono::seconds(125));
             ui.sim.addTraffic(QStringLiteral("VXMNTE"), 2'400'000, 31'000'000);
             // The time and the traffic were changed in the simulator alone; the program shows
             // them only after it has read them again.
             ui.refresh();
             return ui.waitShown(QStringLiteral("sessionHero")) && showFloatingWidget(ui);
         },
         keepOptions, grabFloatingWidget},
        {QStringLiteral("floating-widget-unreachable"),
         [](UiFixture& ui) { return routerGone(ui) && showFloatingWidget(ui); }, keepOptions,
         grabFloatingWidget},
        {QStringLiteral("floating-widget-off"),
         [](UiFixture& ui) {
             // No session is started here, so the widget shows its state without one.
             return ui.waitShown(QStringLiteral("emptyState")) && showFloatingWidget(ui);
         },
         keepOptions, grabFloatingWidget},
        {QStringLiteral("tray-icons"), [](UiFixture&) { return true; }, keepOptions, drawTrayIcons},
        {QStringLiteral("settings"),
         [](UiFixture& ui) {
             return ui.waitShown(QStringLiteral("emptyState")) &&
                    clickAndWait(ui, QStringLiteral("settingsButton"),
                                 QStringLiteral("settingsScreen"));
         }},
        // Five weeks of a made history, and a session running now.
        {QStringLiteral("history"),
         [](UiFixture& ui) {
             // Filled before the history screen is opened, so the entries are there when it first
             // shows. The current time is passed in, so the made weeks lead up to the day of the
             // run.
             fillMadeHistory(*ui.holder->history()->store(), QDateTime::currentDateTime());
             return startSession(ui) && clickAndWait(ui, QStringLiteral("historyButton"),
                                                     QStringLiteral("historyScreen"));
         }},
        {QStringLiteral("history-sessions"),
         [](UiFixture& ui) {
             fillMadeHistory(*ui.holder->history()->store(), QDateTime::currentDateTime());
             if (!startSession(ui) || !clickAndWait(ui, QStringLiteral("historyButton"),
                                                    QStringLiteral("historyScreen")))
                 return false;
             ui.settle();
             // Scrolls to a fixed place in the list and not to its end. A change in the height of
             // what stands above the sessions shifts what this picture shows.
             QQuickItem* list = ui.item(QStringLiteral("historyList"));
             if (list)
                 list->setProperty("contentY", 420);
             return true;
         }},
        {QStringLiteral("settings-tray"),
         [](UiFixture& ui) {
             // As on a desktop with a notification area.
             DesktopShell::current()->setTrayAvailable(true);
             // The flag is set before the screen is opened, so that the settings appear with the
             // tray already known.
             return ui.waitShown(QStringLiteral("emptyState")) &&
                    clickAndWait(ui, QStringLiteral("settingsButton"),
                                 QStringLiteral("settingsScreen"));
         }},
        // The keyboard focus on one control of each screen.
        {QStringLiteral("home-focus"),
         [](UiFixture& ui) {
             return ui.waitShown(QStringLiteral("emptyState")) &&
                    tabTo(ui, QStringLiteral("settingsButton"));
         }},
        {QStringLiteral("connect-focus"),
         [](UiFixture& ui) {
             return openConnectDialog(ui) && tabTo(ui, QStringLiteral("connectButton"));
         }},
        {QStringLiteral("settings-focus"),
         [](UiFixture& ui) {
             return ui.waitShown(QStringLiteral("emptyState")) &&
                    clickAndWait(ui, QStringLiteral("settingsButton"),
                                 QStringLiteral("settingsScreen")) &&
                    tabTo(ui, QStringLiteral("pinnedTile"));
         }},
        {QStringLiteral("about-focus"),
         [](UiFixture& ui) {
             // No wait for the empty state is needed, as the click waits for the info button
             // itself.
             return clickAndWait(ui, QStringLiteral("infoButton"), QStringLiteral("infoScreen")) &&
                    tabTo(ui, QStringLiteral("appBarBack"));
         }},
        {QStringLiteral("scan-ticket-focus"),
         [](UiFixture& ui) {
             return ui.waitShown(QStringLiteral("emptyState")) &&
                    clickAndWait(ui, QStringLiteral("scanTicketButton"),
                                 QStringLiteral("ticketOcrScreen")) &&
                    tabTo(ui, QStringLiteral("switchToQr"));
         }},
        {QStringLiteral("scan-qr-focus"),
         [](UiFixture& ui) {
             // The QR screen is reached through the ticket screen, so both steps must succeed
             // before the focus is moved.
             return ui.waitShown(QStringLiteral("emptyState")) &&
                    clickAndWait(ui, QStringLiteral("scanTicketButton"),
                                 QStringLiteral("ticketOcrScreen")) &&
                    clickAndWait(ui, QStringLiteral("switchToQr"),
                                 QStringLiteral("qrScanScreen")) &&
                    tabTo(ui, QStringLiteral("appBarBack"));
         }},
        {QStringLiteral("about"),
         [](UiFixture& ui) {
             return clickAndWait(ui, QStringLiteral("infoButton"), QStringLiteral("infoScreen"));
         }},
        {QStringLiteral("about-end"),
         [](UiFixture& ui) {
             if (!clickAndWait(ui, QStringLiteral("infoButton"), QStringLiteral("infoScreen")))
                 return false;
             ui.settle();
             QQuickItem* screen = ui.item(QStringLiteral("infoScreen"));
             // The search goes through all descendants and stops at the first Flickable, matched
             // by class name because QQuickFlickable is not in Qt's public headers. An outer
             // Flickable added to this screen could be found instead.
             for (QQuickItem* child : screen->findChildren<QQuickItem*>())
                 if (child->inherits("QQuickFlickable")) {
                     child->setProperty(
                         "contentY",
                         qMax(0.0, child->property("contentHeight").toDouble() - child->height()));
                     break;
                 }
             return true;
         }},
        {QStringLiteral("scan-ticket"),
         [](UiFixture& ui) {
             return ui.waitShown(QStringLiteral("emptyState")) &&
                    clickAndWait(ui, QStringLiteral("scanTicketButton"),
                                 QStringLiteral("ticketOcrScreen"));
         }},
        {QStringLiteral("scan-qr"),
         [](UiFixture& ui) {
             return ui.waitShown(QStringLiteral("emptyState")) &&
                    clickAndWait(ui, QStringLiteral("scanTicketButton"),
                                 QStringLiteral("ticketOcrScreen")) &&
                    clickAndWait(ui, QStringLiteral("switchToQr"), QStringLiteral("qrScanScreen"));
         }},
    };
}

} // namespace

// Draws each chosen state in each language and theme, with a new fixture for every picture: two
// states with the default three languages and two themes give 12 files. A failed picture is
// counted and the run goes on. The exit code is 0 when all succeeded, 1 when at least one failed
// and 2 without an output folder.
int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("Output folder"));
    parser.addOption({QStringLiteral("lang"), QStringLiteral("Languages"), QStringLiteral("list"),
                      QStringLiteral("fr,en,mg")});
    parser.addOption({QStringLiteral("theme"), QStringLiteral("Themes"), QStringLiteral("list"),
                      QStringLiteral("light,dark")});
    parser.addOption(
        {QStringLiteral("state"), QStringLiteral("States (default: all)"), QStringLiteral("list")});
    parser.addOption({QStringLiteral("height"),
                      QStringLiteral("Window height in device-independent pixels (a small "
                                     "screen's limit, e.g. 688)"),
                      QStringLiteral("pixels")});
    parser.addOption({QStringLiteral("text-scale"),
                      QStringLiteral("The system's text size (1.5 for 150 %)"),
                      QStringLiteral("factor"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("sheet"),
                      QStringLiteral("Also writes all pictures side by side, at half size, to this "
                                     "file (for review)"),
                      QStringLiteral("file")});
    parser.addHelpOption();
    // Ends the program itself for --help and for options it does not know, so the code below sees
    // only valid option names.
    parser.process(application);
    // showHelp() exits with the given code, so first() further down has an argument to return.
    if (parser.positionalArguments().isEmpty())
        parser.showHelp(2);

    // The main window's height on this screen, as the program computes it (limited by the
    // screen's available height), in device-independent pixels.
    QScreen* screen = QGuiApplication::primaryScreen();
    // Pixels per device-independent pixel, 1 when there is no screen. The view is sized in the
    // independent unit and the pictures in pixels, so both heights are kept: --height 688 at a
    // ratio of 1.5 gives 1032 pixels.
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const bool heightGiven = parser.isSet(QStringLiteral("height"));
    const WindowGeometry geometry = pixelGeometryOn(screen);
    const int windowHeight = heightGiven ? parser.value(QStringLiteral("height")).toInt()
                                         : logicalRect(geometry, ratio).height();
    // Whole device-independent pixels may round the window a pixel beyond the program's.
    const int pixelHeight = heightGiven ? qRound(windowHeight * ratio) : geometry.height;
    std::printf("window 440 x %d (%d pixels high) at %g %%\n", windowHeight, pixelHeight,
                100 * ratio);

    const QDir output(parser.positionalArguments().first());
    // Creates missing parent folders too, and accepts a folder that already exists.
    QDir().mkpath(output.path());
    // The parts are used as they stand, without trimming, so the lists must be written without
    // spaces after the commas.
    const QStringList languages = parser.value(QStringLiteral("lang")).split(QLatin1Char(','));
    const QStringList themes = parser.value(QStringLiteral("theme")).split(QLatin1Char(','));
    // An empty list stands for every state; the loop below tests for it.
    const QStringList states = parser.isSet(QStringLiteral("state"))
                                   ? parser.value(QStringLiteral("state")).split(QLatin1Char(','))
                                   : QStringList();

    int failures = 0;
    QList<QImage> written;
    for (const Shot& shot : shots()) {
        if (!states.isEmpty() && !states.contains(shot.state))
            continue;
        for (const QString& language : languages) {
            for (const QString& theme : themes) {
                UiOptions options;
                options.locale = language;
                // The black contrast theme counts as dark as well, so that the program's own dark
                // setting agrees with the palette. The white one keeps the light setting.
                options.dark =
                    theme == QLatin1String("dark") || theme == QLatin1String("contrast-black");
                if (theme == QLatin1String("contrast-black"))
                    options.contrast = ContrastPalette::black();
                else if (theme == QLatin1String("contrast-white"))
                    options.contrast = ContrastPalette::white();
                const qreal textScale = parser.value(QStringLiteral("text-scale")).toDouble();
                // Text that is not a number reads as 0 and, like any factor below 1, becomes 1.
                // The option is thus set in every case, which the file suffix below relies on, and
                // the text size of the computer doing the run does not affect the pictures.
                options.textScale = textScale >= 1.0 ? textScale : 1.0;
                options.windowHeight = windowHeight;
                // Called last, so that the state's own needs override the general options.
                shot.options(options);
                // An earlier state may have moved the clock on, and the next fixture must start
                // from the real time.
                testClock.reset();
                const QString textSuffix =
                    *options.textScale != 1.0
                        ? QStringLiteral("-text%1").arg(qRound(*options.textScale * 100))
                        : QString();
                // For example home-connected-fr-dark-text150.png, or home-connected-fr-dark.png at
                // the normal text size.
                const QString name =
                    QStringLiteral("%1-%2-%3%4.png").arg(shot.state, language, theme, textSuffix);
                bool ok = false;
                {
                    // The block ends the fixture, with its simulator and settings store, before
                    // the next one starts, so that no state passes from one picture to another.
                    UiFixture ui;
                    if (ui.start(options)) {
                        ui.settle();
                        ok = shot.prepare(ui);
                        // Longer than the default 350 ms, so that transitions begun by the last
                        // step have ended when the picture is taken.
                        ui.settle(450);
                        if (ok) {
                            QImage picture = shot.picture(ui);
                            // Cuts off the row that rounding may add at the bottom: a grab of 1034
                            // pixels with a pixelHeight of 1033 loses its last one. Smaller
                            // pictures, such as the floating widget's, stay whole.
                            if (picture.height() > pixelHeight)
                                picture = picture.copy(0, 0, picture.width(), pixelHeight);
                            // The format follows from the .png ending. A null picture or a file
                            // that cannot be written makes this one a failure.
                            ok = !picture.isNull() && picture.save(output.filePath(name));
                            written.append(picture);
                        }
                    } else {
                        std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(ui.error));
                    }
                }
                std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(name));
                // Shows progress at once even when the output goes to a pipe, and keeps the lines
                // already printed should a later picture crash the program.
                std::fflush(stdout);
                if (!ok)
                    ++failures;
            }
        }
    }
    testClock.reset();
    if (parser.isSet(QStringLiteral("sheet")) && !written.isEmpty()) {
        // Fewer than four pictures give fewer columns. The list is not empty here, so there is at
        // least one and the division below is defined.
        const int columns = qMin(4, int(written.size()));
        // Rounds up: 10 pictures in 4 columns give (10 + 3) / 4 = 3 rows.
        const int rows = (int(written.size()) + columns - 1) / columns;
        // Half of 440 x 780. Pictures are stretched to the cell whatever their shape, so those of
        // another height or of the widget appear distorted.
        const QSize cell(220, 390);
        // Gaps of 4 pixels lie between the cells and none at the edge: 4 columns are 4 * 220 + 3 *
        // 4 = 892 wide, 3 rows 3 * 390 + 2 * 4 = 1178 high.
        QImage sheet(cell.width() * columns + 4 * (columns - 1),
                     cell.height() * rows + 4 * (rows - 1), QImage::Format_RGB32);
        // The colour remains visible in the gaps and in unused cells, so the edges of light and
        // dark pictures can both be told apart.
        sheet.fill(Qt::magenta);
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Filled row by row in the order of drawing: with 4 columns, picture 5 (counted from 0)
        // goes to column 1 of row 1, at x = 224 and y = 394.
        for (int i = 0; i < written.size(); ++i)
            painter.drawImage(QRect(QPoint((i % columns) * (cell.width() + 4),
                                           (i / columns) * (cell.height() + 4)),
                                    cell),
                              written[i]);
        // Painting is finished before the image is saved.
        painter.end();
        sheet.save(parser.value(QStringLiteral("sheet")));
    }
    return failures == 0 ? 0 : 1;
}
