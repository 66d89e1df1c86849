// The settings and About screens and the application root, driven offscreen in the real
// root over the zone simulator: the switches, the language drop-down, the API test line,
// the tariff rows, the portfolio link, the toolkit locale and the two themes.

#include "ui_fixture.h"

#include "core/theme/system_color_scheme.h"
#include "data/models/zone_tariff.h"
#include "data/sources/routeros_api_client.h"
#include "providers/session_controller.h"
#include "services/autostart_service.h"
#include "services/purchase_link_service.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// The chain stops at the first step that fails, so callers get one answer for the whole way to the
// screen. settle() returns nothing, and the comma operator turns it into a true once the screen is
// shown.
bool openSettings(UiFixture& ui) {
    return ui.waitShown(QStringLiteral("emptyState")) &&
           ui.click(QStringLiteral("settingsButton")) &&
           ui.waitShown(QStringLiteral("settingsScreen")) && (ui.settle(), true);
}

// No wait for the start screen here: click() by name waits by itself until the button is shown.
bool openAbout(UiFixture& ui) {
    return ui.click(QStringLiteral("infoButton")) && ui.waitShown(QStringLiteral("infoScreen")) &&
           (ui.settle(), true);
}

// A second QSettings on the same file sees what the application's own object has set, within one
// process even before it reaches the disk. A key that was never stored gives an invalid QVariant.
QVariant stored(UiFixture& ui, const QString& key) {
    return QSettings(ui.settingsPath(), QSettings::IniFormat).value(key);
}

// The items of that name below one item, in their visual order.
QList<QQuickItem*> itemsBelow(QQuickItem* top, const QString& name) {
    // Walks the item tree breadth first, through childItems() only, so unlike UiFixture::findAll()
    // it neither follows QObject children nor returns hidden items.
    QList<QQuickItem*> found;
    QList<QQuickItem*> pending{top};
    while (!pending.isEmpty()) {
        QQuickItem* item = pending.takeFirst();
        // The item the search starts from never counts, even if it bears the name. isVisible()
        // takes the ancestors into account, so an item inside a hidden parent is left out as well.
        if (item != top && item->objectName() == name && item->isVisible())
            found.append(item);
        pending.append(item->childItems());
    }
    // The walk follows the tree, not the layout, so the callers' indexes need this sort: top to
    // bottom, then left to right. Points (200, 50), (0, 90) and (100, 50) come out as (100, 50),
    // (200, 50), (0, 90). The y values are compared exactly, so cards count as one row only if
    // their tops are equal.
    std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
        const QPointF pa = a->mapToScene(QPointF()), pb = b->mapToScene(QPointF());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return found;
}

// Every value a colour property of `object` takes, and how long after the recorder was made
// the first one came.
class ColorSteps : public QObject {
    Q_OBJECT
public:
    // Only changes are recorded: the value the property has at this moment is not in the list. The
    // clock starts before the signal is connected, so the first step's time counts from the
    // construction. The string-based SLOT() needs record() to stay a slot known to moc.
    ColorSteps(QObject* object, const char* name) : _property(object, QString::fromLatin1(name)) {
        _clock.start();
        _property.connectNotifySignal(this, SLOT(record()));
    }
    QList<QColor> values;
    // Stays -1 until the first change; read it only when `values` is not empty.
    qint64 firstAfterMs = -1;

private slots:
    // Reads the property at each notification, so `values` keeps the intermediate colours of a
    // transition in their order.
    void record() {
        if (values.isEmpty())
            firstAfterMs = _clock.elapsed();
        values.append(_property.read().value<QColor>());
    }

private:
    QQmlProperty _property;
    QElapsedTimer _clock;
};
} // namespace

class UiSettingsInfoTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, failed ones too.
    // portfolioLink() installs a function that refers to its own local variables, so it must not
    // stay installed once that test has returned.
    void cleanup() { UrlLauncher::setLaunchFunction({}); }

    void pinnedNotificationSwitchStoresAtOnce() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(openSettings(ui));
        QQuickItem* toggle = ui.item(QStringLiteral("pinnedSwitch"));
        // start() seeds the settings file with the locale alone, so this is the application's own
        // default and not a stored value.
        QVERIFY(toggle->property("checked").toBool());
        QVERIFY(ui.click(toggle));
        // Polled, because the click may take effect only in a later turn of the event loop; the
        // checks after it can then be immediate.
        QTRY_VERIFY(!ui.controller()->settings()->pinnedNotification());
        QVERIFY(!toggle->property("checked").toBool());
        QCOMPARE(stored(ui, QStringLiteral("vorla_pinned")).toBool(), false);
        QVERIFY(ui.snackBarTexts().isEmpty());
    }

    void stayConnectedSwitchStoresAtOnce() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(openSettings(ui));
        QQuickItem* toggle = ui.item(QStringLiteral("stayConnectedSwitch"));
        QVERIFY(toggle->property("checked").toBool()); // on unless switched off
        QVERIFY(ui.click(toggle));
        // Compared as text on purpose: a key that was never written would read as an empty string
        // here, while toBool() would give false for it too.
        QTRY_COMPARE(stored(ui, QStringLiteral("vorla_stay_connected")).toString(),
                     QStringLiteral("false"));
        QVERIFY(!toggle->property("checked").toBool());
    }

    void startAtSignInSwitchFollowsTheSystemEntry() {
        // Switched on outside the program (as the installer does): the screen shows it on.
        AutostartService system;
        // The entry must exist before the application starts, so that the screen finds it already
        // on rather than being told of a change.
        QVERIFY(system.setEnabled(true));
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(openSettings(ui));
        QQuickItem* toggle = ui.item(QStringLiteral("startAtSignInSwitch"));
        QVERIFY(toggle->property("checked").toBool());
        QVERIFY(ui.click(toggle));
        // Asked through the AutostartService the test made itself, so a switch that only changed
        // its own look would not pass.
        QTRY_VERIFY(!system.isEnabled());
        QVERIFY(!toggle->property("checked").toBool());
#ifndef Q_OS_WIN
        // Outside Windows the entry is a file, and switching off has to remove it, not just mark
        // it as disabled.
        QVERIFY(!QFile::exists(AutostartService::entryPath()));
#endif
        QVERIFY(ui.click(toggle));
        QTRY_VERIFY(system.isEnabled());
        QVERIFY(toggle->property("checked").toBool());
        QVERIFY(ui.snackBarTexts().isEmpty());
        // The fixture's destructor has no step for this entry, so the test switches it off itself;
        // otherwise a later test would find it on.
        QVERIFY(system.setEnabled(false));
    }

    void languageChangeRedrawsTheOpenSettingsScreen() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(openSettings(ui));
        QObject* box = ui.find(QStringLiteral("languageBox"));
        // No options are passed to start(), and the default locale is French; the French texts
        // below rely on that.
        QCOMPARE(box->property("displayText").toString(), QString::fromUtf8("Français"));
        QVERIFY(ui.itemWithText(QString::fromUtf8("Paramètres")));
        QCOMPARE(QLocale().language(), QLocale::French);
        // The drop-down is the screen's last row: scrolled into view first.
        QQuickItem* flick = qobject_cast<QQuickItem*>(box)->parentItem();
        // Climbs to the nearest scrolling ancestor. inherits() compares class names along the
        // meta-object chain, so Qt Quick's private class can be recognised without its header.
        // Without such an ancestor the loop ends on null, which the check below catches.
        while (flick && !flick->inherits("QQuickFlickable"))
            flick = flick->parentItem();
        QVERIFY(flick);
        // The lowest scroll position is the content height less the visible height: 900 of content
        // in a view of 700 gives 200. Content that fits would give a negative number, hence the
        // floor at zero.
        flick->setProperty(
            "contentY", qMax(0.0, flick->property("contentHeight").toDouble() - flick->height()));
        ui.settle();

        QVERIFY(ui.click(qobject_cast<QQuickItem*>(box)));
        // The entries of the drop-down can be found only once its list is open, and settle() then
        // lets the opening finish before the click.
        QVERIFY(ui.waitFor([&] { return ui.itemWithText(QStringLiteral("English")) != nullptr; }));
        ui.settle();
        // The closed box still shows "Français" at this point, so the text "English" leads to the
        // entry in the list and not to the box itself.
        QVERIFY(ui.click(ui.itemWithText(QStringLiteral("English"))));
        QTRY_COMPARE(ui.controller()->settings()->locale(), QStringLiteral("en"));
        QTRY_VERIFY(ui.itemWithText(QStringLiteral("Settings")));
        // The change must redraw the screen in place: it may neither close it nor go back to the
        // start.
        QVERIFY(ui.shown(QStringLiteral("settingsScreen")));
        QCOMPARE(box->property("displayText").toString(), QStringLiteral("English"));
        QVERIFY(ui.itemWithText(QStringLiteral("Pinned notification")));
        // English puts no space before a colon.
        QCOMPARE(ui.find(QStringLiteral("zoneSsid"))->property("subtitle").toString(),
                 QStringLiteral("Zone: ") + ui.zone().id);
        QCOMPARE(stored(ui, QStringLiteral("vorla_locale")).toString(), QStringLiteral("en"));
        QCOMPARE(QLocale().language(), QLocale::English);

        // Malagasy: the application's texts in Malagasy, the toolkit's in English; the
        // drop-down's labels do not change with the language.
        QVERIFY(ui.click(qobject_cast<QQuickItem*>(box)));
        QVERIFY(ui.waitFor([&] { return ui.itemWithText(QStringLiteral("Malagasy")) != nullptr; }));
        ui.settle();
        QVERIFY(ui.click(ui.itemWithText(QStringLiteral("Malagasy"))));
        QTRY_COMPARE(ui.controller()->settings()->locale(), QStringLiteral("mg"));
        // tr() looks the key up in the language now chosen, so the expected heading is already the
        // Malagasy one.
        QTRY_VERIFY(ui.itemWithText(ui.tr(QStringLiteral("settings"))));
        QCOMPARE(box->property("displayText").toString(), QStringLiteral("Malagasy"));
        QCOMPARE(QLocale().language(), QLocale::English);
        QCOMPARE(ui.view->engine()->uiLanguage(), QStringLiteral("en"));
    }

    void storedMalagasyStartsWithAnEnglishToolkit() {
        UiOptions options;
        // start() writes this locale to the settings file before the bootstrap, so the test covers
        // the start in Malagasy, not a change to it while running.
        options.locale = QStringLiteral("mg");
        UiFixture ui;
        QVERIFY2(ui.start(options), qPrintable(ui.error));
        QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
        QCOMPARE(QLocale().language(), QLocale::English);
        QCOMPARE(ui.text(QStringLiteral("statusTitle")),
                 ui.controller()->settings()->text(QStringLiteral("disconnected")));
        QVERIFY(ui.text(QStringLiteral("statusNetwork")).startsWith(QStringLiteral("Wifi: ")));
    }

    void apiTestLineShowsOneMessagePerTap() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(openSettings(ui));
        // The zone's gateway address carries the simulator's HTTP port, as start() sets it. The
        // line must show the host with the API port in its place, not both ports one after the
        // other.
        QCOMPARE(ui.find(QStringLiteral("apiTestLine"))->property("subtitle").toString(),
                 QStringLiteral("127.0.0.1:%1").arg(ui.sim.apiPort()));
        QCOMPARE(ui.find(QStringLiteral("zoneSsid"))->property("subtitle").toString(),
                 ui.tr(QStringLiteral("zone")) + QStringLiteral(" : ") + ui.zone().id);
        QVERIFY(!ui.shown(QStringLiteral("apiPortRefused")));
        QVERIFY(ui.click(QStringLiteral("apiTestLine")));
        // The second tap does not wait for the first answer, so two tests may overlap and each
        // must still give its own message.
        QVERIFY(ui.click(QStringLiteral("apiTestLine")));
        // snackBarTexts() reads the host's history, so the two messages need not be on screen at
        // the same moment.
        QVERIFY(ui.waitFor([&] { return ui.snackBarTexts().size() == 2; }, 10000));
        const QStringList texts = ui.snackBarTexts();
        QCOMPARE(texts[0], texts[1]);
        QVERIFY2(texts[0].contains(ui.sim.identity()), qPrintable(texts[0]));
    }

    // The answer is told in the interface's language, the router's name and the system's
    // message written into it.
    void apiTestAnswersInTheInterfaceLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("expected");
        // {port} and {identity} stay placeholders because this function runs before a simulator
        // exists; the test fills them in. With port 40123, "Port {port} unreachable" becomes "Port
        // 40123 unreachable".
        QTest::newRow("en, answered") << u"en"_s << false << u"OK \u2014 router: {identity}"_s;
        QTest::newRow("mg, answered") << u"mg"_s << false << u"OK \u2014 router : {identity}"_s;
        QTest::newRow("en, refused")
            << u"en"_s << true << u"Port {port} unreachable on 127.0.0.1: Connection refused"_s;
        QTest::newRow("mg, refused") << u"mg"_s << true
                                     << u"Tsy tratra ny port {port} amin'ny 127.0.0.1 : Connection "
                                        u"refused"_s;
    }
    void apiTestAnswersInTheInterfaceLanguage() {
        QFETCH(QString, locale);
        QFETCH(bool, refused);
        QFETCH(QString, expected);
        UiOptions options;
        options.locale = locale;
        UiFixture ui;
        QVERIFY2(ui.start(options), qPrintable(ui.error));
        QVERIFY(openSettings(ui));
        // Set only now, because start() needs the simulator to listen and reads its port for the
        // zone.
        ui.sim.setApiRefused(refused);
        QVERIFY(ui.click(QStringLiteral("apiTestLine")));
        QVERIFY(ui.waitFor([&] { return !ui.snackBarTexts().isEmpty(); }, 10000));
        // replace() changes the string in place. That is the copy QFETCH made for this row, so the
        // table keeps its placeholders.
        expected.replace(u"{port}"_s, QString::number(ui.sim.apiPort()))
            .replace(u"{identity}"_s, ui.sim.identity());
        QCOMPARE(ui.snackBarTexts().constFirst(), expected);
    }

    // A zone whose API port names no port: the card says, in the screen's language, that
    // the standard port is used instead.
    void refusedApiPortIsSaid() {
        UiFixture ui;
        UiOptions options;
        options.locale = QStringLiteral("en");
        // One that lies above 65535, the highest port. A value that is not empty goes into the
        // zone as it is, in place of the simulator's own port.
        options.apiPort = QStringLiteral("70000");
        QVERIFY2(ui.start(options), qPrintable(ui.error));
        QVERIFY(openSettings(ui));
        QVERIFY(ui.waitShown(QStringLiteral("apiPortRefused")));
        QCOMPARE(
            ui.text(QStringLiteral("apiPortRefused")),
            QStringLiteral("The zone's API port is not valid (1 to 65535): port 8728 is used."));
        // The line keeps showing the port as the zone gives it, while the note above names the
        // port that is used.
        QCOMPARE(ui.find(QStringLiteral("apiTestLine"))->property("subtitle").toString(),
                 QStringLiteral("127.0.0.1:70000"));
    }

    void leavingBeforeTheAnswerShowsNothing() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(openSettings(ui));
        // Set after the settings screen has opened and before the tap, so that this test is the
        // request left without an answer.
        ui.sim.setApiFault(HotspotSim::ApiFault::Silent);
        QVERIFY(ui.click(QStringLiteral("apiTestLine")));
        QVERIFY(ui.click(QStringLiteral("appBarBack")));
        QVERIFY(ui.waitGone(QStringLiteral("settingsScreen")));
        // The silent router's time limit ends the test after the screen went: its answer comes
        // and is not shown.
        const RouterosApiClient* client = ui.holder->apiClient();
        // Waiting for the error in the client's log proves that the test has ended. Without it,
        // the empty message list below would only show that nothing had come yet. The two-second
        // limits set by the fixture keep this well inside ten seconds.
        QVERIFY(ui.waitFor(
            [&] {
                return !ui.controller()->monitor()->loading() &&
                       client->logDump().contains(QStringLiteral("[error]"));
            },
            10000));
        // Gives a message that should not come the time to appear before the list is checked.
        ui.settle();
        QVERIFY(ui.snackBarTexts().isEmpty());
    }

    void tariffsInRowsOfThree() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(openAbout(ui));
        QQuickItem* screen = ui.item(QStringLiteral("infoScreen"));
        const QList<QQuickItem*> labels = itemsBelow(screen, QStringLiteral("groupLabel"));
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels[0]->property("text").toString(), QString::fromUtf8("À l'heure"));
        QCOMPARE(labels[1]->property("text").toString(), QStringLiteral("Abonnement"));
        QVERIFY(ui.itemWithText(QStringLiteral("TARIFS")));
        QVERIFY(ui.itemWithText(QString::fromUtf8("DÉVELOPPÉ PAR")));

        const QList<QQuickItem*> groups = itemsBelow(screen, QStringLiteral("tariffGroup"));
        QCOMPARE(groups.size(), 2);
        // Searching from the second group alone keeps the hourly cards out. Its four cards must
        // break into a row of three and a row of one.
        const QList<QQuickItem*> rows = itemsBelow(groups[1], QStringLiteral("tariffRow"));
        QCOMPARE(rows.size(), 2);
        const QList<QQuickItem*> first = itemsBelow(rows[0], QStringLiteral("priceCard"));
        const QList<QQuickItem*> second = itemsBelow(rows[1], QStringLiteral("priceCard"));
        QCOMPARE(first.size(), 3);
        QCOMPARE(second.size(), 1);
        // Cards share the row: three thirds, and one card spanning the full width.
        QCOMPARE(second[0]->width(), rows[1]->width());
        // A third of the row need not be a whole number, so widths within half a pixel count as
        // equal.
        QVERIFY(qAbs(first[0]->width() - first[1]->width()) < 0.5);
        // Strictly less than a third, since the gaps between the cards take their part: with two
        // gaps of 8 in a row 400 wide, each card would get (400 - 16) / 3 = 128, not 133.3.
        QVERIFY(first[0]->width() < rows[0]->width() / 3);
        QCOMPARE(first[0]->height(), first[1]->height());
        QCOMPARE(itemsBelow(groups[0], QStringLiteral("priceCard")).size(), 2);

        // Only the weekly tariff carries the badge, and its lines start lower.
        const QList<QQuickItem*> badges = itemsBelow(screen, QStringLiteral("popularBadge"));
        QCOMPARE(badges.size(), 1);
        // The badge must sit directly in its card, here the middle one of the first row.
        QCOMPARE(badges[0]->parentItem(), first[1]);
        QCOMPARE(first[1]->property("tariff").value<ZoneTariff>().price,
                 QStringLiteral("20 000 Ar"));
        // y is relative to the item's parent, so the two values compare the offset inside each
        // card wherever the cards stand on the screen.
        QCOMPARE(itemsBelow(first[1], QStringLiteral("priceLines"))[0]->y(), 24.0);
        QCOMPARE(itemsBelow(first[0], QStringLiteral("priceLines"))[0]->y(), 12.0);
    }

    void tariffGroupsInEnglish() {
        UiOptions options;
        options.locale = QStringLiteral("en");
        UiFixture ui;
        QVERIFY2(ui.start(options), qPrintable(ui.error));
        QVERIFY(openAbout(ui));
        const QList<QQuickItem*> labels =
            itemsBelow(ui.item(QStringLiteral("infoScreen")), QStringLiteral("groupLabel"));
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels[0]->property("text").toString(), QStringLiteral("Hourly"));
        QCOMPARE(labels[1]->property("text").toString(), QStringLiteral("Subscription"));
        // itemWithText() does not ask whether an item lies inside the window, so no scrolling is
        // needed to find these; only a click would need it.
        QVERIFY(ui.itemWithText(QStringLiteral("Weekly")));
        QVERIFY(ui.itemWithText(QStringLiteral("Popular")));
    }

    void portfolioLink() {
        QList<QUrl> launched;
        bool opens = false;
        // Records the address and answers in place of a real browser. `opens` is captured by
        // reference, so one function can refuse first and accept later.
        UrlLauncher::setLaunchFunction([&](const QUrl& url) {
            launched.append(url);
            return opens;
        });
        // Declared after `launched` and `opens`, so it is destroyed before them, and nothing the
        // application still does while closing can reach variables that are gone.
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(openAbout(ui));
        QQuickItem* line = ui.item(QStringLiteral("portfolioLine"));
        QCOMPARE(line->property("subtitle").toString(), QStringLiteral(VORLA_DEV_URL));
        QCOMPARE(ui.text(QStringLiteral("developerName")), QStringLiteral(VORLA_DEV_NAME));
        QQuickItem* flick = line->parentItem();
        while (flick && !flick->inherits("QQuickFlickable"))
            flick = flick->parentItem();
        QVERIFY(flick);
        // click() sends the mouse to the item's centre without checking that it lies inside the
        // window, so the line has to be scrolled into view first.
        flick->setProperty("contentY",
                           flick->property("contentHeight").toDouble() - flick->height());
        ui.settle();

        // The browser refuses: the screen says so.
        QVERIFY(ui.click(line));
        QVERIFY(ui.waitFor([&] { return ui.snackBarTexts().size() == 1; }));
        QCOMPARE(ui.snackBarTexts(), QStringList{ui.tr(QStringLiteral("url_open_failed"))});
        QCOMPARE(launched, QList<QUrl>{QUrl(QStringLiteral(VORLA_DEV_URL))});

        opens = true;
        QVERIFY(ui.click(line));
        QVERIFY(ui.waitFor([&] { return launched.size() == 2; }));
        // Leaves time for a wrong second message: the size below must still be 1, the one from the
        // refusal.
        ui.settle();
        QCOMPARE(ui.snackBarTexts().size(), 1);
    }

    void themesFollowTheSystemMode() {
        UiOptions options;
        options.dark = true;
        UiFixture ui;
        QVERIFY2(ui.start(options), qPrintable(ui.error));
        QVERIFY(ui.waitShown(QStringLiteral("emptyState")));
        QCOMPARE(ui.evaluate(QStringLiteral("FluentTheme.darkMode")).toBool(), true);
        QCOMPARE(ui.themeColor(QStringLiteral("background")), QColor(0x1F1F1F));
        QCOMPARE(ui.themeColor(QStringLiteral("accentForeground")), QColor(Qt::black));
        // Both palettes can be read in either mode through `light` and `dark`; the plain role
        // names follow the current one.
        QCOMPARE(ui.themeColor(QStringLiteral("light.accent")), QColor(0x2E7D5B));
        QCOMPARE(ui.themeColor(QStringLiteral("dark.accent")), QColor(0x4CAF8A));
        QCOMPARE(ui.themeColor(QStringLiteral("light.accentForeground")), QColor(Qt::white));
        QCOMPARE(ui.root()->property("title").toString(), QStringLiteral("Vorla WifiZone"));

        // The system turns light: the colours move over the theme's transition, not at once.
        QObject* theme = ui.evaluate(QStringLiteral("FluentTheme")).value<QObject*>();
        QVERIFY(theme);
        // Has to be connected before the override changes, or the first steps of the transition
        // would be missed.
        ColorSteps steps(theme, "background");
        SystemColorScheme::instance()->setOverride(false);
        QTRY_COMPARE(ui.themeColor(QStringLiteral("background")), QColor(0xF3F3F3));
        // Also guards values.first() below, which needs a list that is not empty.
        QVERIFY(!steps.values.isEmpty());
        // The transition takes 200 ms; a first step that came later than half of that (a
        // loaded machine) may rightly be the end already.
        if (steps.firstAfterMs < 100)
            QVERIFY2(steps.values.first() != QColor(0xF3F3F3),
                     qPrintable(QString::number(steps.firstAfterMs)));
        QCOMPARE(ui.themeColor(QStringLiteral("accent")), QColor(0x2E7D5B));

        // A snack bar floats in the surface colour with a stroke border.
        ui.controller()->settings()->setLocale(QStringLiteral("fr"));
        QVERIFY(openSettings(ui));
        QVERIFY(ui.click(QStringLiteral("apiTestLine")));
        QVERIFY(ui.waitShown(QStringLiteral("snackBar")));
        QQuickItem* bar = ui.item(QStringLiteral("snackBar"));
        QCOMPARE(bar->property("color").value<QColor>(), ui.themeColor(QStringLiteral("surface")));
        // `border` is a grouped property, an object of its own, so its colour takes two reads.
        QCOMPARE(bar->property("border").value<QObject*>()->property("color").value<QColor>(),
                 ui.themeColor(QStringLiteral("stroke")));
    }
};

// Both Q_OBJECT classes are defined in this .cpp, so moc's output has to be included after them.
QTEST_MAIN(UiSettingsInfoTest)
#include "test_ui_settings_info.moc"
