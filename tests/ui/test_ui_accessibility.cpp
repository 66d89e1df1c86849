// What a screen reader gets: the real interface on an X server, with Qt's AT-SPI bridge on
// the accessibility bus of a private session bus (at-spi2-core's bus launcher), read by a
// separate AT-SPI client (pyatspi) as Orca reads it. In every screen and dialog, in the
// three languages: each control has a role and a name, tabs sit in a tab list and list
// items in a list, buttons offer their press action, the session's figures are texts; and
// the client's press and toggle actions do what a click does.
//
// The program runs twice: first it starts Xvfb, the bus and the accessibility bus, then it
// runs itself again on that desktop for the cases (the platform is chosen at start).

#include "ui_fixture.h"

#include "private_bus.h"
#include "providers/session_controller.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>

namespace {
constexpr int kSkipped = 77;
const char* const kDesktopStage = "VORLA_A11Y_DESKTOP";

const QString kClient = QStringLiteral(VORLA_ATSPI_CLIENT);

// Roles a user operates: each needs a name a screen reader can say.
const QStringList kInteractive = {QStringLiteral("push button"),   QStringLiteral("toggle button"),
                                  QStringLiteral("check box"),     QStringLiteral("combo box"),
                                  QStringLiteral("text"),          QStringLiteral("entry"),
                                  QStringLiteral("password text"), QStringLiteral("page tab"),
                                  QStringLiteral("link"),          QStringLiteral("list item"),
                                  QStringLiteral("menu item"),     QStringLiteral("radio button"),
                                  QStringLiteral("slider")};
// Those of them that do something: a press or a toggle, not only the focus.
const QStringList kActionable = {QStringLiteral("push button"), QStringLiteral("toggle button"),
                                 QStringLiteral("check box"), QStringLiteral("page tab"),
                                 QStringLiteral("link")};

struct Client {
    QJsonObject tree;
    int exitCode = -1;
    QString errors;
};

// Runs the AT-SPI client on this process while the interface keeps answering it.
Client runClient(UiFixture& ui, const QStringList& arguments) {
    QProcess client;
    client.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{kClient} + arguments.mid(0, 1) +
                     QStringList{QString::number(QCoreApplication::applicationPid())} +
                     arguments.mid(1));
    ui.waitFor([&] { return client.state() == QProcess::NotRunning; }, 60000);
    Client result;
    result.exitCode = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
    result.errors = QString::fromUtf8(client.readAllStandardError());
    result.tree = QJsonDocument::fromJson(client.readAllStandardOutput()).object();
    return result;
}

QJsonObject readTree(UiFixture& ui) {
    ui.settle();
    const Client client = runClient(ui, {QStringLiteral("tree")});
    if (client.exitCode != 0)
        qWarning().noquote() << "atspi client:" << client.exitCode << client.errors;
    // VORLA_A11Y_DUMP=PREFIX keeps each tree read (PREFIX1.json, ...), to look at.
    static int read = 0;
    if (const QString dump = qEnvironmentVariable("VORLA_A11Y_DUMP"); !dump.isEmpty()) {
        QFile file(dump + QString::number(++read) + QLatin1String(".json"));
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(client.tree).toJson());
    }
    return client.tree;
}

bool invoke(UiFixture& ui, const QString& action, const QString& name) {
    const Client client = runClient(ui, {QStringLiteral("do"), action, name});
    if (client.exitCode != 0)
        qWarning().noquote() << "atspi client:" << action << name << client.errors;
    return client.exitCode == 0;
}

QStringList strings(const QJsonValue& value) {
    QStringList list;
    for (const QJsonValue& entry : value.toArray())
        list.append(entry.toString());
    return list;
}

// Every rule a screen reader's user would notice broken, with the path to each offender.
void collectProblems(const QJsonObject& node, QStringList ancestors, QStringList* problems) {
    const QString role = node[QLatin1String("role")].toString();
    const QString name = node[QLatin1String("name")].toString();
    const QStringList states = strings(node[QLatin1String("states")]);
    const QStringList actions = strings(node[QLatin1String("actions")]);
    const QString where = ancestors.join(QLatin1String(" > ")) + QLatin1String(" > ") + role +
                          QLatin1String(" '") + name + QLatin1Char('\'');
    const bool focusable = states.contains(QLatin1String("focusable"));
    const bool password = role == QLatin1String("password text") &&
                          !node[QLatin1String("description")].toString().isEmpty();
    if (focusable && kInteractive.contains(role) && name.trimmed().isEmpty() && !password)
        problems->append(QStringLiteral("no name: ") + where);
    if (focusable && kActionable.contains(role) && !actions.contains(QLatin1String("Press")) &&
        !actions.contains(QLatin1String("Toggle")))
        problems->append(QStringLiteral("no action: ") + where);
    if (role == QLatin1String("page tab") && !ancestors.contains(QLatin1String("page tab list")))
        problems->append(QStringLiteral("tab outside a tab list: ") + where);
    if (role == QLatin1String("list item") && !ancestors.contains(QLatin1String("list")) &&
        !ancestors.contains(QLatin1String("list box")))
        problems->append(QStringLiteral("list item outside a list: ") + where);
    if (role == QLatin1String("page tab list") && ancestors.contains(QLatin1String("dialog")) &&
        node[QLatin1String("children")].toArray().size() > 0) {
        for (const QJsonValue& child : node[QLatin1String("children")].toArray())
            if (child[QLatin1String("role")].toString() == QLatin1String("push button"))
                problems->append(QStringLiteral("button in a tab list: ") + where);
    }
    ancestors.append(role);
    for (const QJsonValue& child : node[QLatin1String("children")].toArray())
        collectProblems(child.toObject(), ancestors, problems);
}

QStringList problemsOf(const QJsonObject& tree) {
    QStringList problems;
    collectProblems(tree, {}, &problems);
    return problems;
}

// The showing nodes of a role, depth first (reading order).
void collect(const QJsonObject& node, const QString& role, QList<QJsonObject>* found) {
    if (role.isEmpty() || node[QLatin1String("role")].toString() == role)
        found->append(node);
    for (const QJsonValue& child : node[QLatin1String("children")].toArray())
        collect(child.toObject(), role, found);
}
QList<QJsonObject> nodes(const QJsonObject& tree, const QString& role = {}) {
    QList<QJsonObject> found;
    collect(tree, role, &found);
    return found;
}
// All names and texts, in reading order.
QStringList spoken(const QJsonObject& tree) {
    QStringList said;
    for (const QJsonObject& node : nodes(tree)) {
        const QString name = node[QLatin1String("name")].toString();
        if (!name.isEmpty())
            said.append(name);
    }
    return said;
}
std::optional<QJsonObject> named(const QJsonObject& tree, const QString& role,
                                 const QString& name) {
    for (const QJsonObject& node : nodes(tree, role))
        if (node[QLatin1String("name")].toString() == name)
            return node;
    return std::nullopt;
}
bool hasState(const QJsonObject& node, const char* state) {
    return strings(node[QLatin1String("states")]).contains(QLatin1String(state));
}
// The names of the controls a user operates, in reading order.
QStringList controls(const QJsonObject& tree) {
    QStringList found;
    for (const QJsonObject& node : nodes(tree))
        if (kInteractive.contains(node[QLatin1String("role")].toString()))
            found.append(node[QLatin1String("role")].toString() + QLatin1Char(' ') +
                         node[QLatin1String("name")].toString());
    return found;
}
} // namespace

class UiAccessibilityTest : public QObject {
    Q_OBJECT

    void checkScreen(UiFixture& ui, const char* screen) {
        const QJsonObject tree = readTree(ui);
        QVERIFY2(!tree.isEmpty(), screen);
        const QStringList problems = problemsOf(tree);
        QVERIFY2(problems.isEmpty(), qPrintable(QLatin1String(screen) + QLatin1String(":\n  ") +
                                                problems.join(QLatin1String("\n  "))));
    }

private slots:
    void everyScreenNamedAndRolesRight_data() {
        QTest::addColumn<QString>("locale");
        QTest::newRow("fr") << QStringLiteral("fr");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("mg") << QStringLiteral("mg");
    }

    void everyScreenNamedAndRolesRight() {
        QFETCH(QString, locale);
        UiFixture ui;
        UiOptions options;
        options.locale = locale;
        QVERIFY2(ui.start(options), qPrintable(ui.error));
        QVERIFY(ui.waitIdle());

        checkScreen(ui, "home without a session");
        {
            // The screen's first control has the focus: a screen reader starts there.
            bool focused = false;
            for (const QJsonObject& node : nodes(readTree(ui)))
                focused = focused || (hasState(node, "focused") &&
                                      !node[QLatin1String("name")].toString().isEmpty());
            QVERIFY(focused);
        }

        // The connect dialog, both tabs: a modal dialog named by its title.
        QVERIFY(ui.openConnectDialog());
        {
            const QJsonObject tree = readTree(ui);
            const auto dialog = named(tree, QStringLiteral("dialog"), ui.tr("connect"));
            QVERIFY2(dialog, "the connect dialog is a dialog named by its title");
            // The focus is in the dialog: a screen reader starts there.
            bool focusInside = false;
            for (const QJsonObject& node : nodes(*dialog))
                focusInside = focusInside || hasState(node, "focused");
            QVERIFY(focusInside);
            QVERIFY(named(*dialog, QStringLiteral("text"), ui.tr("voucher_code")) ||
                    named(*dialog, QStringLiteral("entry"), ui.tr("voucher_code")));
            // Modal: no control behind it is left to walk to.
            QCOMPARE(controls(tree), controls(*dialog));
            // The footer's buttons come after the content.
            const QStringList said = spoken(*dialog);
            QVERIFY2(said.indexOf(ui.tr("voucher_code")) >= 0 &&
                         said.indexOf(ui.tr("voucher_code")) < said.lastIndexOf(ui.tr("cancel")),
                     qPrintable(said.join(QLatin1String(" | "))));
        }
        checkScreen(ui, "connect dialog, voucher tab");
        QVERIFY(ui.click(QStringLiteral("memberTab")));
        ui.settle();
        {
            const QJsonObject tree = readTree(ui);
            // Qt Quick says no name for a password field: its description names it.
            const auto fields = nodes(tree, QStringLiteral("password text"));
            QCOMPARE(fields.size(), 1);
            QCOMPARE(fields.first()[QLatin1String("description")].toString(), ui.tr("password"));
        }
        checkScreen(ui, "connect dialog, member tab");
        QVERIFY(ui.click(QStringLiteral("cancelButton")));
        QVERIFY(ui.waitGone(QStringLiteral("connectDialog")));
        // What the dialog covered is back.
        QVERIFY(named(readTree(ui), QStringLiteral("push button"), ui.tr("settings")));

        // A session: the hero's state and figures are read as text, in reading order.
        QVERIFY(ui.startSession());
        {
            const QJsonObject tree = readTree(ui);
            const QStringList said = spoken(tree);
            const int status = said.indexOf(ui.tr("connected"));
            const int timeLeft = said.indexOf(ui.tr("time_left"));
            QVERIFY2(status >= 0, qPrintable(said.join(QLatin1String(" | "))));
            QVERIFY2(timeLeft > status, qPrintable(said.join(QLatin1String(" | "))));
            // The figure follows its label (it counts down meanwhile: only its form).
            QVERIFY(QRegularExpression(QStringLiteral("^\\d+ min \\d+ s$"))
                        .match(said.value(timeLeft + 1))
                        .hasMatch());
            QVERIFY(said.contains(UiFixture::demoVoucher()));
            const auto bar = nodes(tree, QStringLiteral("progress bar"));
            QVERIFY2(!bar.isEmpty(), "the usage gauge is a progress bar");
            // Qt 6.4 gives a progress bar no value: the share is its description.
            const QJsonArray value = bar.first()[QLatin1String("value")].toArray();
            QVERIFY(value.size() == 3 || bar.first()[QLatin1String("description")].toString() ==
                                             ui.text(QStringLiteral("percentText")));
        }
        checkScreen(ui, "home with a session");
        QVERIFY(ui.click(QStringLiteral("detailsToggle")));
        checkScreen(ui, "home with the statistics card");

        QVERIFY(ui.click(ui.connectionButton(QStringLiteral("disconnect"))));
        QVERIFY(ui.waitShown(QStringLiteral("disconnectDialog")));
        {
            const QJsonObject tree = readTree(ui);
            QVERIFY2(!nodes(tree, QStringLiteral("dialog")).isEmpty(), "a dialog");
            // The buttons' Alt-key marks ("&") are not read out.
            for (const char* key : {"disconnect", "cancel"})
                QVERIFY2(named(tree, QStringLiteral("push button"), ui.tr(QLatin1String(key))),
                         qPrintable(spoken(tree).join(QLatin1String(" | "))));
        }
        checkScreen(ui, "disconnect dialog");
        QVERIFY(ui.click(QStringLiteral("disconnectCancel")));
        QVERIFY(ui.waitGone(QStringLiteral("disconnectDialog")));

        QVERIFY(ui.click(QStringLiteral("settingsButton")));
        QVERIFY(ui.waitShown(QStringLiteral("settingsScreen")));
        {
            const QJsonObject tree = readTree(ui);
            // The switch rows say on or off; the drop-down is named by its label.
            const auto pinned =
                named(tree, QStringLiteral("check box"), ui.tr("pinned_notification"));
            QVERIFY2(pinned, "the pinned-notification row is a check box named by its title");
            QCOMPARE(hasState(*pinned, "checked"),
                     ui.controller()->settings()->pinnedNotification());
            QVERIFY(named(tree, QStringLiteral("push button"), ui.tr("back")));
            QVERIFY(spoken(tree).contains(ui.tr("settings")));
        }
        {
            // The drop-down is the last row: in the tree once scrolled into view.
            QQuickItem* flick = ui.item(QStringLiteral("languageBox"))->parentItem();
            while (flick && !flick->inherits("QQuickFlickable"))
                flick = flick->parentItem();
            QVERIFY(flick);
            flick->setProperty("contentY", qMax(0.0, flick->property("contentHeight").toDouble() -
                                                         flick->height()));
            ui.settle();
            QVERIFY(named(readTree(ui), QStringLiteral("combo box"), ui.tr("language")));
        }
        checkScreen(ui, "settings");
        QVERIFY(ui.click(QStringLiteral("appBarBack")));

        QVERIFY(ui.click(QStringLiteral("infoButton")));
        QVERIFY(ui.waitShown(QStringLiteral("infoScreen")));
        {
            const QJsonObject tree = readTree(ui);
            QVERIFY2(spoken(tree).contains(ui.tr("popular")), "the popular badge is read");
        }
        checkScreen(ui, "about");
        QVERIFY(ui.click(QStringLiteral("appBarBack")));

        QVERIFY(ui.click(QStringLiteral("historyButton")));
        QVERIFY(ui.waitShown(QStringLiteral("historyScreen")));
        checkScreen(ui, "history");
        QVERIFY(ui.click(QStringLiteral("appBarBack")));
    }

    void scanScreensAndWifiWait() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.waitIdle());
        // Off the zone's network, and joining it takes a while.
        ui.netsh->set(QStringLiteral("currentSsid"), QString());
        ui.netsh->set(QStringLiteral("inRange"), QJsonArray{ui.zone().ssid});
        ui.netsh->set(QStringLiteral("hang"), QJsonArray{QStringLiteral("netsh wlan connect")});
        ui.netsh->set(QStringLiteral("hangMs"), 20000);
        QVERIFY(ui.click(QStringLiteral("scanTicketButton")));
        QVERIFY(ui.waitShown(QStringLiteral("connectingDialog")));
        {
            const QJsonObject tree = readTree(ui);
            const auto dialog = nodes(tree, QStringLiteral("dialog"));
            QVERIFY2(!dialog.isEmpty(), "the Wi-Fi wait is a dialog");
            QVERIFY(spoken(dialog.first()).contains(ui.tr("wifi_connecting")));
        }
        checkScreen(ui, "Wi-Fi wait");
        QVERIFY(ui.click(QStringLiteral("connectingCancel")));
        QVERIFY(ui.waitGone(QStringLiteral("connectingDialog")));

        ui.netsh->set(QStringLiteral("currentSsid"), ui.zone().ssid);
        ui.netsh->set(QStringLiteral("hang"), QJsonArray{});
        QVERIFY(ui.waitIdle());
        QVERIFY(ui.click(QStringLiteral("scanTicketButton")));
        QVERIFY(ui.waitShown(QStringLiteral("ticketOcrScreen"), 20000));
        checkScreen(ui, "ticket reading");
        QVERIFY(ui.click(QStringLiteral("switchToQr")));
        QVERIFY(ui.waitShown(QStringLiteral("qrScanScreen")));
        checkScreen(ui, "QR");
    }

    // A screen reader's press and toggle do what a click does.
    void actionsDoWhatAClickDoes() {
        UiFixture ui;
        QVERIFY2(ui.start(), qPrintable(ui.error));
        QVERIFY(ui.waitIdle());

        QVERIFY(invoke(ui, QStringLiteral("Press"), ui.tr("settings")));
        QVERIFY(ui.waitShown(QStringLiteral("settingsScreen")));
        const bool pinned = ui.controller()->settings()->pinnedNotification();
        QVERIFY(invoke(ui, QStringLiteral("Toggle"), ui.tr("pinned_notification")));
        QVERIFY(ui.waitFor(
            [&] { return ui.controller()->settings()->pinnedNotification() != pinned; }));
        QVERIFY(invoke(ui, QStringLiteral("Press"), ui.tr("back")));
        QVERIFY(ui.waitGone(QStringLiteral("settingsScreen")));

        QVERIFY(invoke(ui, QStringLiteral("Press"), ui.tr("connect")));
        QVERIFY(ui.waitShown(QStringLiteral("connectDialog"), 20000));
        QVERIFY(invoke(ui, QStringLiteral("Press"), ui.tr("member_tab")));
        QVERIFY(ui.waitShown(QStringLiteral("usernameField")));
        QVERIFY(invoke(ui, QStringLiteral("Press"), ui.tr("voucher_tab")));
        QVERIFY(ui.click(QStringLiteral("voucherField")));
        ui.typeText(UiFixture::demoVoucher());

        // The login's result is told: a notification in the tree, as it shows.
        const auto told = [&](const QString& text) {
            for (const QJsonObject& node : nodes(readTree(ui), QStringLiteral("notification")))
                if (node[QLatin1String("name")].toString() == text)
                    return true;
            return false;
        };
        // Each look walks the whole tree, which takes seconds on a busy machine: the notice
        // stays until it has been read rather than its four seconds.
        QQuickItem* snackBars = ui.item(QStringLiteral("snackBars"));
        QVERIFY(snackBars);
        const QVariant shownFor = snackBars->property("displayDuration");
        snackBars->setProperty("displayDuration", 120000);
        QVERIFY(invoke(ui, QStringLiteral("Press"), ui.tr("connect")));
        QVERIFY(ui.waitGone(QStringLiteral("connectDialog"), 20000));
        // The window comes back into the tree once the dialog has gone, with the session's
        // controls: the notice may be read a moment later.
        QVERIFY(ui.waitFor([&] { return told(ui.tr("connect_success")); }, 20000));
        snackBars->setProperty("displayDuration", shownFor);

        // The router gone is an alert.
        ui.controller()->monitor()->stopPolling();
        ui.sim.setApiRefused(true);
        ui.sim.setWebRefused(true);
        ui.refresh();
        QVERIFY(ui.waitShown(QStringLiteral("routerUnreachable")));
        QVERIFY(named(readTree(ui), QStringLiteral("alert"), ui.tr("router_unreachable")));
    }
};

namespace {
void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(5000);
}

// Starts the desktop (X server, session bus, accessibility bus) and runs the cases on it.
int runOnADesktop(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
    if (xvfb.isEmpty() || !QFile::exists(launcher)) {
        std::puts("SKIP: Xvfb or at-spi2-core is not installed (scripts/setup installs them)");
        return kSkipped;
    }
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) {
        std::puts("SKIP: python3-pyatspi is not installed (scripts/setup installs it)");
        return kSkipped;
    }
    QProcess server;
    server.start(xvfb,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("800x900x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")});
    if (!server.waitForStarted(10000) || !server.waitForReadyRead(20000)) {
        std::puts("SKIP: Xvfb does not start");
        return kSkipped;
    }
    const QString display = QStringLiteral(":") + QString::fromUtf8(server.readLine()).trimmed();

    PrivateBus bus;
    QString why;
    if (!bus.start(&why)) {
        std::printf("SKIP: %s\n", qPrintable(why));
        stop(server);
        return kSkipped;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    // The bus launcher answers org.a11y.Bus on the session bus and starts the accessibility
    // bus (and the registry on it) at once.
    QProcess accessibilityBus;
    accessibilityBus.setProcessEnvironment(environment);
    accessibilityBus.start(launcher, {QStringLiteral("--launch-immediately")});
    if (!accessibilityBus.waitForStarted(10000)) {
        std::puts("SKIP: at-spi-bus-launcher does not start");
        stop(server);
        return kSkipped;
    }
    QDeadlineTimer deadline(20000);
    while (!bus.connection().interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")) &&
           !deadline.hasExpired())
        QTest::qWait(50);

    QProcess cases;
    environment.insert(QString::fromLatin1(kDesktopStage), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    // Under the address sanitizer, Qt's AT-SPI bridge leaves some twenty attached-property
    // records of the items it walked, and memory of a plugin it has unloaded, at exit: Qt's,
    // not ours, and with no frame of its own to suppress by. This process keeps every other
    // check; the leak check of the screens is made by the other interface tests, which drive
    // the same screens without the bridge.
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    if (!sanitizer.isEmpty())
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           sanitizer + QStringLiteral(":detect_leaks=0"));
    cases.setProcessEnvironment(environment);
    cases.setProcessChannelMode(QProcess::ForwardedChannels);
    cases.start(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    const bool ended = cases.waitForFinished(600000);
    if (!ended)
        cases.kill();
    stop(accessibilityBus);
    stop(server);
    return ended && cases.exitStatus() == QProcess::NormalExit ? cases.exitCode() : 1;
}
} // namespace

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet(kDesktopStage))
        return runOnADesktop(argc, argv);
    QGuiApplication application(argc, argv);
    UiAccessibilityTest cases;
    return QTest::qExec(&cases, argc, argv);
}

#include "test_ui_accessibility.moc"
