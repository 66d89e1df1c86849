// The notification-area icon as a desktop sees it: on an X server of the test's own with a
// StatusNotifierWatcher (python-dbusmock) on a private session bus, the icon registers as
// a StatusNotifierItem whose tooltip and D-Bus menu are read and clicked over the bus.
//
// The program runs twice: first it starts Xvfb, the bus and the watcher, then it runs
// itself again on that desktop for the test cases (the platform is chosen at start).

#include "desktop/tray_icon.h"

#include "dbusmock_calls.h"
#include "private_bus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>

namespace {
const char* kDesktopStage = "VORLA_TRAY_TEST_DESKTOP";
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItem = QStringLiteral("org.kde.StatusNotifierItem");
const int kSkipped = 77;

// A connection of its own, as a desktop's: calls to the icon go over the bus, not through
// the program's own connection.
QDBusConnection desktop() {
    return QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                         QStringLiteral("desktop"));
}

QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // The icon answers from this very program: wait with its event loop running.
    const QDBusPendingCall pending = desktop().asyncCall(message, 5000);
    QTest::qWaitFor([&] { return pending.isFinished(); }, 6000);
    return pending.reply();
}

// The service names the watcher was asked to register.
QStringList registeredItems() {
    const QDBusMessage reply =
        call(kWatcher, QStringLiteral("/StatusNotifierWatcher"),
             QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("GetMethodCalls"),
             {QStringLiteral("RegisterStatusNotifierItem")});
    QStringList names;
    for (const QVariantList& arguments : dbusmockCalls(reply))
        names << arguments.value(0).toString();
    return names;
}

// The tooltip's text (icon name, icon pixmaps, title, text).
QString toolTipOf(const QString& item) {
    const QDBusMessage reply = call(item, QStringLiteral("/StatusNotifierItem"),
                                    QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {kItem, QStringLiteral("ToolTip")});
    const QDBusArgument tip =
        reply.arguments().value(0).value<QDBusVariant>().variant().value<QDBusArgument>();
    QString iconName, title, text;
    tip.beginStructure();
    tip >> iconName;
    tip.beginArray();
    while (!tip.atEnd()) {
        int width = 0, height = 0;
        QByteArray data;
        tip.beginStructure();
        tip >> width >> height >> data;
        tip.endStructure();
    }
    tip.endArray();
    tip >> title >> text;
    tip.endStructure();
    return title;
}

// The menu's entries by label, with their ids.
void readLayout(const QDBusArgument& node, QHash<QString, int>& entries) {
    int id = 0;
    QVariantMap properties;
    node.beginStructure();
    node >> id >> properties;
    node.beginArray();
    while (!node.atEnd()) {
        QDBusVariant child;
        node >> child;
        readLayout(child.variant().value<QDBusArgument>(), entries);
    }
    node.endArray();
    node.endStructure();
    if (properties.contains(QStringLiteral("label")))
        entries.insert(properties.value(QStringLiteral("label")).toString(), id);
}

QHash<QString, int> menuOf(const QString& item) {
    const QDBusMessage reply =
        call(item, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
             QStringLiteral("GetLayout"), {0, -1, QStringList{QStringLiteral("label")}});
    QHash<QString, int> entries;
    if (reply.arguments().size() == 2)
        readLayout(reply.arguments().at(1).value<QDBusArgument>(), entries);
    return entries;
}

void click(const QString& item, int id) {
    call(item, QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
         QStringLiteral("Event"),
         {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), uint(0)});
}
} // namespace

class TestTrayIcon : public QObject {
    Q_OBJECT

private slots:
    void iconTooltipAndMenuOverTheBus() {
        TrayIcon tray;
        // Texts and tooltip given before the platform's icon exists reach it once made.
        tray.setTexts(QStringLiteral("Ouvrir"), QStringLiteral("Rafraîchir"),
                      QStringLiteral("Se connecter"), QStringLiteral("Quitter"));
        tray.setToolTip(QString::fromUtf8("Vorla Wifi — Connecté\nRestant : 00:42:30"));
        QVERIFY(!tray.systemTrayAvailable());
        tray.create();
        QVERIFY(tray.systemTrayAvailable());
        QVERIFY(registeredItems().isEmpty());
        tray.setVisible(true);
        QTRY_COMPARE(registeredItems().size(), 1);
        const QString item = registeredItems().first();
        QCOMPARE(toolTipOf(item), QString::fromUtf8("Vorla Wifi — Connecté\nRestant : 00:42:30"));
        QTRY_VERIFY(menuOf(item).contains(QStringLiteral("Se connecter")));

        // A new tooltip and a new label reach the desktop.
        tray.setToolTip(QString::fromUtf8("Vorla Wifi — Déconnecté"));
        QTRY_COMPARE(toolTipOf(item), QString::fromUtf8("Vorla Wifi — Déconnecté"));
        tray.setTexts(QStringLiteral("Ouvrir"), QStringLiteral("Rafraîchir"),
                      QStringLiteral("Se déconnecter"), QStringLiteral("Quitter"));
        QHash<QString, int> menu;
        QTRY_VERIFY((menu = menuOf(item)).contains(QStringLiteral("Se déconnecter")));
        QCOMPARE(menu.size(), 4);

        // Each entry runs its own command.
        QSignalSpy opened(&tray, &TrayIcon::openRequested);
        QSignalSpy refreshed(&tray, &TrayIcon::refreshRequested);
        QSignalSpy connection(&tray, &TrayIcon::connectionRequested);
        QSignalSpy quit(&tray, &TrayIcon::quitRequested);
        click(item, menu.value(QStringLiteral("Se déconnecter")));
        QTRY_COMPARE(connection.size(), 1);
        click(item, menu.value(QStringLiteral("Quitter")));
        QTRY_COMPARE(quit.size(), 1);
        click(item, menu.value(QStringLiteral("Ouvrir")));
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(refreshed.size(), 0);

        // Switched off, the icon leaves the bus.
        tray.setVisible(false);
        QTRY_VERIFY(!desktop().interface()->isServiceRegistered(item));
    }
};

namespace {
// Starts the desktop (X server, bus, watcher) and runs the cases on it.
int runOnADesktop(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        std::puts("SKIP: Xvfb is not installed (scripts/setup installs xvfb)");
        return kSkipped;
    }
    QProcess server;
    server.start(xvfb,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")});
    if (!server.waitForStarted(10000) || !server.waitForReadyRead(20000)) {
        std::puts("SKIP: Xvfb does not start");
        return kSkipped;
    }
    const QString display = QStringLiteral(":") + QString::fromUtf8(server.readLine()).trimmed();

    PrivateBus bus;
    QString why;
    const QString path = QStringLiteral("/StatusNotifierWatcher");
    if (!bus.start(&why) || !bus.startMock({kWatcher, path, kWatcher}, kWatcher, &why)) {
        std::printf("SKIP: %s\n", qPrintable(why));
        server.kill();
        server.waitForFinished();
        return kSkipped;
    }
    auto mock = [&](const QString& method, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            kWatcher, path, QStringLiteral("org.freedesktop.DBus.Mock"), method);
        message.setArguments(arguments);
        bus.connection().call(message, QDBus::Block, 5000);
    };
    // A desktop's notification area: a host is there, items may register.
    mock(QStringLiteral("AddProperty"), {kWatcher, QStringLiteral("IsStatusNotifierHostRegistered"),
                                         QVariant::fromValue(QDBusVariant(true))});
    mock(QStringLiteral("AddProperty"),
         {kWatcher, QStringLiteral("ProtocolVersion"), QVariant::fromValue(QDBusVariant(0))});
    mock(QStringLiteral("AddProperty"), {kWatcher, QStringLiteral("RegisteredStatusNotifierItems"),
                                         QVariant::fromValue(QDBusVariant(QStringList()))});
    for (const QString& method : {QStringLiteral("RegisterStatusNotifierItem"),
                                  QStringLiteral("RegisterStatusNotifierHost")})
        mock(QStringLiteral("AddMethod"),
             {kWatcher, method, QStringLiteral("s"), QString(), QString()});

    QProcess cases;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kDesktopStage), QStringLiteral("1"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    cases.setProcessEnvironment(environment);
    cases.setProcessChannelMode(QProcess::ForwardedChannels);
    cases.start(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    const bool ended = cases.waitForFinished(240000);
    if (!ended)
        cases.kill();
    server.kill();
    server.waitForFinished();
    return ended && cases.exitStatus() == QProcess::NormalExit ? cases.exitCode() : 1;
}
} // namespace

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet(kDesktopStage))
        return runOnADesktop(argc, argv);
    QGuiApplication application(argc, argv);
    TestTrayIcon cases;
    return QTest::qExec(&cases, argc, argv);
}

#include "test_tray_icon.moc"
