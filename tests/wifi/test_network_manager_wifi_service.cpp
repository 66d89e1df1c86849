#include "network_manager_mock.h"

#include "fake_netsh_fixture.h"
#include "log_capture.h"
#include "services/network_manager/dbus_call.h"
#include "services/network_manager/network_manager_wifi_service.h"
#include "services/network_manager/system_bus_wifi_service.h"
#include "services/wifi_service_factory.h"
#include "services/windows_wifi_service.h"

#include <QCoro/QCoroTask>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

#include <cstdio>

using namespace std::chrono_literals;
using Maybe = std::optional<QString>;

namespace {

const QString kAddAndActivate = QStringLiteral("AddAndActivateConnection");
const QString kActivate = QStringLiteral("ActivateConnection");
const QString kManagerInterface = QStringLiteral("org.freedesktop.NetworkManager");

QList<SavedNetwork> zone(const QList<QPair<QString, QString>>& networks) {
    QList<SavedNetwork> result;
    for (const auto& [ssid, password] : networks)
        result.append(SavedNetwork{ssid, password});
    return result;
}

const QString kSlowActivation =
    QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/slow");

// An AddAndActivateConnection whose activation stays "activating" until the test says.
QString slowActivation() {
    return "objects['/org/freedesktop'].AddObject('" + kSlowActivation +
           "', 'org.freedesktop.NetworkManager.Connection.Active', "
           "{'State': dbus.UInt32(1)}, [])\n"
           "ret = (dbus.ObjectPath('/org/freedesktop/NetworkManager/Settings/slow'), "
           "dbus.ObjectPath('" +
           kSlowActivation + "'))";
}

QString path(const QVariant& value) {
    return value.value<QDBusObjectPath>().path();
}

QString userName() {
    const passwd* entry = getpwuid(geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

} // namespace

class TestNetworkManagerWifiService : public QObject {
    Q_OBJECT

public:
    explicit TestNetworkManagerWifiService(NetworkManagerMock& nm) : _nm(nm) {}

private:
    NetworkManagerMock& _nm;

    // A wait that must run out takes 300 ms; one that ends in success may take longer
    // on a busy machine without slowing the test.
    std::unique_ptr<NetworkManagerWifiService> makeService(Duration connectTimeout = 300ms) {
        auto service = std::make_unique<NetworkManagerWifiService>(connectTimeout, _nm.bus());
        service->callTimeout = 20s;
        service->scanTimeout = 1min;
        service->pollInterval = 50ms;
        return service;
    }

    int activations() {
        return int(_nm.calls(NetworkManagerMock::kManager, kAddAndActivate).size() +
                   _nm.calls(NetworkManagerMock::kManager, kActivate).size());
    }

private slots:
    void init() {
        QString why;
        QVERIFY2(_nm.start(&why), qPrintable(why));
    }

    void cleanup() { _nm.stop(); }

    void defaults() {
        const NetworkManagerWifiService service;
        QCOMPARE(service.connectTimeout, Duration(15s));
        QCOMPARE(service.callTimeout, Duration(10s));
        QCOMPARE(service.scanTimeout, Duration(10s));
        QCOMPARE(service.pollInterval, Duration(750ms));
    }

    void currentSsidIsTheActiveAccessPoints() {
        auto service = makeService();
        QCOMPARE(QCoro::waitFor(service->currentSsid()), Maybe());
        const QString device = _nm.addWifiDevice();
        QCOMPARE(QCoro::waitFor(service->currentSsid()), Maybe());
        _nm.setActiveAccessPoint(device, _nm.addAccessPoint(device, "ap1", "Caf\u00e9 Vorla"));
        QCOMPARE(QCoro::waitFor(service->currentSsid()), Maybe("Caf\u00e9 Vorla"));
    }

    // Attempts that end before any activation: nothing to do, nothing possible, or no
    // zone network in range. None waits for the (long) connection limit.
    void endsWithoutActivating_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<Maybe>("expected");
        QTest::newRow("on a zone network (case, spaces)") << "on zone" << Maybe();
        QTest::newRow("no Wi-Fi device") << "no device" << Maybe();
        QTest::newRow("radio switched off") << "radio off" << Maybe("wifi_disabled");
        QTest::newRow("no zone network in range") << "foreign only" << Maybe("wifi_not_in_range");
    }

    void endsWithoutActivating() {
        QFETCH(QString, situation);
        QFETCH(Maybe, expected);
        if (situation == QLatin1String("no device")) {
            _nm.addEthernetDevice();
        } else {
            const QString device = _nm.addWifiDevice();
            const QString foreign = _nm.addAccessPoint(device, "foreign", "Cafe Wifi");
            _nm.setActiveAccessPoint(device, foreign);
            if (situation == QLatin1String("on zone"))
                _nm.setActiveAccessPoint(device, _nm.addAccessPoint(device, "zone", "Vorla-Zone"));
            if (situation == QLatin1String("radio off"))
                _nm.setProperty(NetworkManagerMock::kManager, kManagerInterface, "WirelessEnabled",
                                false);
        }
        auto service = makeService(1min);
        QList<bool> joining;
        service->onJoining = [&joining](bool now) { joining.append(now); };
        QElapsedTimer timer;
        timer.start();
        const Maybe result = QCoro::waitFor(
            service->ensureConnected(zone({{"  vorla-zone ", ""}, {"Vorla-5G", ""}})));
        QCOMPARE(result, expected);
        QVERIFY(std::chrono::milliseconds(timer.elapsed()) < 1min);
        QCOMPARE(activations(), 0);
        // No join ran: nothing for the screens to wait on.
        QCOMPARE(joining, QList<bool>());
    }

    // The first zone network in range gets a connection of the user's own, with the
    // network's security, on its strongest access point.
    void addsAndActivatesAConnection_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("WPA passphrase") << "zone passphrase 2024";
        QTest::newRow("open network") << "";
    }

    void addsAndActivatesAConnection() {
        QFETCH(QString, password);
        const QString device = _nm.addWifiDevice();
        _nm.addAccessPoint(device, "foreign", "Cafe Wifi", 90);
        _nm.addAccessPoint(device, "far", "Vorla-5G", 20, !password.isEmpty());
        const QString near =
            _nm.addAccessPoint(device, "near", "Vorla-5G", 80, !password.isEmpty());
        auto service = makeService(1min);
        QList<bool> joining;
        service->onJoining = [&joining](bool now) { joining.append(now); };

        const Maybe result = QCoro::waitFor(
            service->ensureConnected(zone({{"Vorla-Zone", "other-pass"}, {"vorla-5g", password}})));
        QCOMPARE(result, Maybe());
        QCOMPARE(joining, (QList<bool>{true, false}));

        QCOMPARE(_nm.calls(device, "RequestScan").size(), 1);
        QCOMPARE(_nm.calls(NetworkManagerMock::kManager, kActivate).size(), 0);
        const QList<QVariantList> added = _nm.calls(NetworkManagerMock::kManager, kAddAndActivate);
        QCOMPARE(added.size(), 1);
        const DBusSettings settings = dbusSettings(added[0].value(0));
        QCOMPARE(path(added[0].value(1)), device);
        QCOMPARE(path(added[0].value(2)), near);
        QCOMPARE(settings["connection"]["type"].toString(), "802-11-wireless");
        QCOMPARE(settings["connection"]["permissions"].toStringList(),
                 QStringList{"user:" + userName() + ":"});
        QCOMPARE(settings["802-11-wireless"]["ssid"].toByteArray(), QByteArray("Vorla-5G"));
        if (password.isEmpty()) {
            QVERIFY(!settings.contains("802-11-wireless-security"));
        } else {
            QCOMPARE(settings["802-11-wireless-security"]["key-mgmt"].toString(), "wpa-psk");
            QCOMPARE(settings["802-11-wireless-security"]["psk"].toString(), password);
        }
    }

    void reusesASavedConnection() {
        const QString device = _nm.addWifiDevice();
        const QString ap = _nm.addAccessPoint(device, "zone", "Vorla-Zone", 60, true);
        const QString saved = _nm.addWifiConnection(device, "saved", "Vorla-Zone");
        auto service = makeService(1min);

        QCOMPARE(QCoro::waitFor(service->ensureConnected(zone({{"Vorla-Zone", "secret-123"}}))),
                 Maybe());
        QCOMPARE(_nm.calls(NetworkManagerMock::kManager, kAddAndActivate).size(), 0);
        const QList<QVariantList> activated = _nm.calls(NetworkManagerMock::kManager, kActivate);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(path(activated[0].value(0)), saved);
        QCOMPARE(path(activated[0].value(1)), device);
        QCOMPARE(path(activated[0].value(2)), ap);
    }

    // A network that only the requested scan brings: the scan is waited for (its limit
    // here is a minute), and the network joined.
    void waitsForTheRequestedScan() {
        const QString device = _nm.addWifiDevice();
        _nm.addProperty(device, NetworkManagerMock::kWireless, "LastScan",
                        QVariant::fromValue(qlonglong(-1)));
        _nm.addMethod(device, NetworkManagerMock::kWireless, "RequestScan", "a{sv}", "",
                      "objects['/org/freedesktop'].AddAccessPoint(self.path, 'late', "
                      "'Vorla-Zone', '00:11:22:33:44:55', 2, 2437, 54000, 70, 0)\n"
                      "self.Set('" +
                          NetworkManagerMock::kWireless + "', 'LastScan', dbus.Int64(4242))");
        auto service = makeService(1min);

        QCOMPARE(QCoro::waitFor(service->ensureConnected(zone({{"Vorla-Zone", ""}}))), Maybe());
        QCOMPARE(_nm.calls(NetworkManagerMock::kManager, kAddAndActivate).size(), 1);
    }

    // Activations that do not come up: the result says why, after the limit at most.
    void activationThatFails_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<Maybe>("expected");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("waitsForTheLimit");

        // The replacement adds an activation in the given state, named after the access
        // point, and may change the device first.
        const auto activation = [](int state, const QString& device = QString()) {
            return "name = args[2].split('/')[-1]\n"
                   "objects['/org/freedesktop'].AddObject("
                   "'/org/freedesktop/NetworkManager/ActiveConnection/' + name, "
                   "'org.freedesktop.NetworkManager.Connection.Active', "
                   "{'State': dbus.UInt32(" +
                   QString::number(state) + ")}, [])\n" + device +
                   "ret = (dbus.ObjectPath('/org/freedesktop/NetworkManager/Settings/' + name), "
                   "dbus.ObjectPath('/org/freedesktop/NetworkManager/ActiveConnection/' + name))";
        };
        const auto deviceSets = [](const QString& property, const QString& value) {
            return "objects['/org/freedesktop/NetworkManager/Devices/wlan0'].Set('" +
                   NetworkManagerMock::kDevice + "', '" + property + "', " + value + ")\n";
        };
        // Each zone network in range is tried once.
        QTest::newRow("never completes")
            << activation(1) << Maybe("wifi_connect_failed") << 2 << true;
        QTest::newRow("passphrase refused")
            << activation(4, deviceSets("StateReason", "dbus.Struct((dbus.UInt32(120), "
                                                       "dbus.UInt32(7)), signature='uu')"))
            << Maybe("wifi_wrong_passphrase") << 2 << false;
        QTest::newRow("passphrase asked for again")
            << activation(1, deviceSets("State", "dbus.UInt32(60)"))
            << Maybe("wifi_wrong_passphrase") << 2 << true;
        // polkit's refusal holds for every network: the attempt ends at the first.
        QTest::newRow("authorisation refused")
            << "raise dbus.exceptions.DBusException('Not authorized to control networking.', "
               "name='org.freedesktop.NetworkManager.PermissionDenied')"
            << Maybe("wifi_permission") << 1 << false;
    }

    void activationThatFails() {
        QFETCH(QString, code);
        QFETCH(Maybe, expected);
        QFETCH(int, attempts);
        QFETCH(bool, waitsForTheLimit);
        const QString device = _nm.addWifiDevice();
        _nm.addAccessPoint(device, "one", "Vorla-Zone", 70, true);
        _nm.addAccessPoint(device, "two", "Vorla-5G", 70, true);
        _nm.addMethod(NetworkManagerMock::kManager, kManagerInterface, kAddAndActivate,
                      "a{sa{sv}}oo", "oo", code);
        const Duration limit = waitsForTheLimit ? Duration(300ms) : Duration(1min);
        auto service = makeService(limit);

        LogCapture log;
        QElapsedTimer timer;
        timer.start();
        const Maybe result = QCoro::waitFor(service->ensureConnected(
            zone({{"Vorla-Zone", "passphrase-1"}, {"Vorla-5G", "passphrase-2"}})));
        QCOMPARE(result, expected);
        // Each failure has its line, and no line carries a passphrase.
        QVERIFY(log.count("NetworkManagerWifi.activate") >= 1);
        QVERIFY(!log.contains("passphrase-"));
        QCOMPARE(int(_nm.calls(NetworkManagerMock::kManager, kAddAndActivate).size()), attempts);
        if (waitsForTheLimit)
            QVERIFY(std::chrono::milliseconds(timer.elapsed()) >= attempts * limit);
        else
            QVERIFY(std::chrono::milliseconds(timer.elapsed()) < limit);
    }

    // An activation that comes up later is seen when NetworkManager says so, not at the
    // next look (two minutes apart here).
    void activationIsSeenWhenItComesUp() {
        const QString device = _nm.addWifiDevice();
        _nm.addAccessPoint(device, "one", "Vorla-Zone");
        _nm.addMethod(NetworkManagerMock::kManager, kManagerInterface, kAddAndActivate,
                      "a{sa{sv}}oo", "oo", slowActivation());
        auto service = makeService(10min);
        service->pollInterval = 2min;

        QElapsedTimer timer;
        timer.start();
        QCoro::Task<Maybe> attempt = service->ensureConnected(zone({{"Vorla-Zone", ""}}));
        // Once the service has read the activation's state, it can only learn of the
        // change from the signal.
        QTRY_VERIFY_WITH_TIMEOUT(_nm.logCount("Get " + kSlowActivation) > 0, 30000);
        _nm.setProperty(kSlowActivation, "org.freedesktop.NetworkManager.Connection.Active",
                        "State", 2u);
        QCOMPARE(QCoro::waitFor(std::move(attempt)), Maybe());
        QVERIFY(std::chrono::milliseconds(timer.elapsed()) < 1min);
    }

    // Cancel during the wait for an activation: the attempt ends, and the activation
    // is withdrawn so that the network does not come up later.
    void cancelWithdrawsThePendingActivation() {
        const QString device = _nm.addWifiDevice();
        _nm.addAccessPoint(device, "one", "Vorla-Zone");
        _nm.addMethod(NetworkManagerMock::kManager, kManagerInterface, kAddAndActivate,
                      "a{sa{sv}}oo", "oo", slowActivation());
        auto service = makeService(10min);

        QCoro::Task<Maybe> attempt = service->ensureConnected(zone({{"Vorla-Zone", ""}}));
        QTRY_COMPARE_WITH_TIMEOUT(activations(), 1, 30000);
        service->cancel();
        QCOMPARE(QCoro::waitFor(std::move(attempt)), Maybe("wifi_cancelled"));
        const QList<QVariantList> withdrawn =
            _nm.calls(NetworkManagerMock::kManager, "DeactivateConnection");
        QCOMPARE(withdrawn.size(), 1);
        QCOMPARE(path(withdrawn[0].value(0)),
                 "/org/freedesktop/NetworkManager/ActiveConnection/slow");

        // The next attempt runs normally (and, the template's activation being instant, joins).
        _nm.addMethod(NetworkManagerMock::kManager, kManagerInterface, kAddAndActivate,
                      "a{sa{sv}}oo", "oo",
                      "ret = self.add_and_activate_connection(self, args[0], args[1], args[2])");
        QCOMPARE(QCoro::waitFor(service->ensureConnected(zone({{"Vorla-Zone", ""}}))), Maybe());
    }

    // The service may go while an attempt waits (the program quits): the attempt ends as
    // cancelled, withdraws the activation it asked for and never touches the service again,
    // whether it was still looking for NetworkManager or waiting for the activation.
    void destroyedServiceEndsTheAttempt() {
        const QString device = _nm.addWifiDevice();
        _nm.addAccessPoint(device, "one", "Vorla-Zone");
        _nm.addMethod(NetworkManagerMock::kManager, kManagerInterface, kAddAndActivate,
                      "a{sa{sv}}oo", "oo", slowActivation());
        const auto makeSystemService = [this] {
            auto service = std::make_unique<SystemBusWifiService>(10min, _nm.bus());
            service->networkManager().callTimeout = 20s;
            service->networkManager().scanTimeout = 1min;
            service->networkManager().pollInterval = 50ms;
            return service;
        };

        auto probing = makeSystemService();
        QCoro::Task<Maybe> early = probing->ensureConnected(zone({{"Vorla-Zone", ""}}));
        probing.reset();
        QCOMPARE(QCoro::waitFor(std::move(early)), Maybe("wifi_cancelled"));
        QCOMPARE(activations(), 0);

        auto service = makeSystemService();
        QCoro::Task<Maybe> attempt = service->ensureConnected(zone({{"Vorla-Zone", ""}}));
        QTRY_COMPARE_WITH_TIMEOUT(activations(), 1, 30000);
        service.reset();
        QCOMPARE(QCoro::waitFor(std::move(attempt)), Maybe("wifi_cancelled"));
        QCOMPARE(_nm.calls(NetworkManagerMock::kManager, "DeactivateConnection").size(), 1);
    }

    // Without NetworkManager (and without netsh) Wi-Fi is left to the user; once
    // NetworkManager runs, it is used.
    void withoutNetworkManagerWifiIsLeftToTheUser() {
        _nm.stop();
        SystemBusWifiService service(300ms, _nm.bus());
        QCOMPARE(service.unavailableReason(), Maybe());
        QCOMPARE(QCoro::waitFor(service.ensureConnected(zone({{"Vorla-Zone", ""}}))), Maybe());
        QCOMPARE(service.unavailableReason(), Maybe("wifi_unmanaged"));
        QCOMPARE(QCoro::waitFor(service.currentSsid()), Maybe());

        QVERIFY(_nm.start());
        const QString device = _nm.addWifiDevice();
        _nm.setActiveAccessPoint(device, _nm.addAccessPoint(device, "zone", "Vorla-Zone"));
        QCOMPARE(QCoro::waitFor(service.currentSsid()), Maybe("Vorla-Zone"));
        QCOMPARE(service.unavailableReason(), Maybe());
    }

    void netshOnThePathIsUsedFirst() {
        {
            FakeNetsh fake;
            QVERIFY(dynamic_cast<WindowsWifiService*>(createWifiService(15s).get()));
        }
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", "/nonexistent");
        QVERIFY(dynamic_cast<SystemBusWifiService*>(createWifiService(15s).get()));
        qputenv("PATH", oldPath);
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    NetworkManagerMock nm;
    QString why;
    if (!nm.startBus(&why) || !nm.start(&why)) {
        std::fprintf(stderr, "SKIP: the NetworkManager mock cannot start here: %s\n",
                     qPrintable(why));
        return 77;
    }
    nm.stop();
    // Whatever asks for the system bus in this process gets the private one.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", nm.address().toUtf8());
    TestNetworkManagerWifiService test(nm);
    return QTest::qExec(&test, argc, argv);
}

#include "test_network_manager_wifi_service.moc"
