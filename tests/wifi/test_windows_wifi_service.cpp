/*
 * Runs WindowsWifiService against FakeNetsh, a scripted fake of netsh and reg, and checks three
 * things: the commands issued, the result of each attempt and the log lines. A test describes the
 * machine as a JSON state, builds the service through makeService, which points it at the fake's
 * programs, and lets QCoro::waitFor spin an event loop until the coroutine ends. The result is an
 * optional string: empty when there is nothing to report, otherwise a code such as
 * wifi_not_in_range. The registry step is remembered for the whole process rather than per
 * service, so init() has to reset it before each test.
 */
#include "services/windows_wifi_service.h"

#include "fake_netsh_fixture.h"
#include "log_capture.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

using namespace std::chrono_literals;
using Maybe = std::optional<QString>;

namespace {

// Arguments alone, without the program; netsh() puts the name in front where a test compares full
// calls.
const QStringList kShowInterfaces{"wlan", "show", "interfaces"};

// The three registry writes in the order the service must issue them. The first clears a value
// that enables probing, the other two set values that disable it, hence "0" once and "1" twice. /f
// makes reg overwrite an existing value without asking; otherwise it would wait for an answer.
QList<QStringList> registryCalls() {
    const QString internet =
        "HKLM\\SYSTEM\\CurrentControlSet\\Services\\NlaSvc\\Parameters\\Internet";
    const QString indicator =
        "HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\NetworkConnectivityStatusIndicator";
    return {
        {"reg", "add", internet, "/v", "EnableActiveProbing", "/t", "REG_DWORD", "/d", "0", "/f"},
        {"reg", "add", indicator, "/v", "NoActiveProbe", "/t", "REG_DWORD", "/d", "1", "/f"},
        {"reg", "add", indicator, "/v", "DisablePassivePolling", "/t", "REG_DWORD", "/d", "1",
         "/f"},
    };
}

// fake.calls() records the program name as the first element of each call, so expected lists need
// it too.
QStringList netsh(const QStringList& arguments) {
    return QStringList{"netsh"} + arguments;
}

// Runs of status polls vary with timing; one stands for all.
QStringList squeezePolls(const QStringList& commands) {
    QStringList result;
    for (const QString& command : commands) {
        // Only neighbouring repeats of this one command are dropped: interfaces, interfaces,
        // connect, interfaces becomes interfaces, connect, interfaces. A doubled connect would
        // stay and fail the comparison. The isEmpty() test must come first, because last() may not
        // be called on an empty list.
        if (command == QLatin1String("wlan show interfaces") && !result.isEmpty() &&
            result.last() == command)
            continue;
        result.append(command);
    }
    return result;
}

// Leaves the key of each network empty; tests where the key matters build their SavedNetwork
// entries themselves.
QList<SavedNetwork> networks(const QStringList& ssids) {
    QList<SavedNetwork> result;
    for (const QString& ssid : ssids)
        result.append(SavedNetwork{ssid, QString()});
    return result;
}

// A QStringList does not convert to a QJsonValue by itself, so lists inside the fake's JSON state
// go through here.
QJsonArray array(const QStringList& values) {
    return QJsonArray::fromStringList(values);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. makeService stands above "private slots", so it is not run as a test.
class TestWindowsWifiService : public QObject {
    Q_OBJECT

    // A wait that must run out takes 300 ms; one that ends in success may take longer
    // on a busy machine without slowing the test.
    std::unique_ptr<WindowsWifiService> makeService(const FakeNetsh& fake,
                                                    Duration connectTimeout = 300ms) {
        auto service = std::make_unique<WindowsWifiService>(connectTimeout);
        // Programs and time limits are plain fields that can be changed until an attempt starts,
        // and tests override them after this call. The 20 ms poll keeps waits short; the 5 s
        // process limit is far above what the fake needs unless a test makes it hang.
        service->netshProgram = fake.netshProgram();
        service->regProgram = fake.regProgram();
        service->pollInterval = 20ms;
        service->processTimeout = 5s;
        return service;
    }

private slots:
    // Qt Test calls init() before each test function and each data row. Without the reset only the
    // first attempt of the process would issue the registry commands, and a test that expects
    // registryCalls() would depend on the order in which tests run.
    void init() { WindowsWifiService::resetCaptivePortalDetectionForTests(); }

    // The system's own tools, by full path, never a program found on PATH.
    void systemToolsByFullPath() {
        // Built directly and not through makeService, so the program fields still hold the
        // service's own defaults.
        const WindowsWifiService service;
#ifdef Q_OS_WIN
        const QStringList programs{service.netshProgram, service.regProgram};
        const QStringList names{"netsh.exe", "reg.exe"};
        for (qsizetype i = 0; i < programs.size(); ++i) {
            const QString& program = programs.at(i);
            QVERIFY2(QDir::isAbsolutePath(program), qPrintable(program));
            // Windows paths ignore case, so a path ending in \system32\netsh.exe passes as well.
            QVERIFY2(program.endsWith("\\System32\\" + names.at(i), Qt::CaseInsensitive),
                     qPrintable(program));
            QVERIFY2(QFileInfo::exists(program), qPrintable(program));
        }
#else
        // Outside Windows there is no system folder to build a path from, and the bare names are
        // expected.
        QCOMPARE(service.netshProgram, QStringLiteral("netsh"));
        QCOMPARE(service.regProgram, QStringLiteral("reg"));
#endif
    }

    void emptyListRunsNothing() {
        FakeNetsh fake;
        auto service = makeService(fake);
        // calls() covers reg as well as netsh, so the empty list has to be turned away before the
        // registry step and not just before the first look at the adapter.
        QCOMPARE(QCoro::waitFor(service->ensureConnected({})), Maybe());
        QVERIFY(fake.calls().isEmpty());
    }

    void alreadyOnAZoneNetwork_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("zone");

        QTest::newRow("English, first network")
            << "en"
            << "Vorla Zone" << QStringList{"Vorla Zone", "Vorla 2"};
        // The match ignores case and surrounding spaces on the zone's side, and may be any entry:
        // "vorla 2" equals "  VORLA 2 " in second place.
        QTest::newRow("case and spaces") << "en"
                                         << "vorla 2" << QStringList{"Vorla Zone", "  VORLA 2 "};
        // The accented letter has to come through the reading of netsh's output unchanged, or the
        // comparison with the zone's name fails.
        QTest::newRow("French, accented")
            << "fr"
            << "Caf\u00e9 Vorla" << QStringList{"Other", "caf\u00e9 vorla"};
    }

    void alreadyOnAZoneNetwork() {
        QFETCH(QString, language);
        QFETCH(QString, current);
        QFETCH(QStringList, zone);
        FakeNetsh fake(QJsonObject{{"language", language}, {"currentSsid", current}});
        auto service = makeService(fake);
        QList<bool> joining;
        service->onJoining = [&joining](bool now) { joining.append(now); };

        QCOMPARE(QCoro::waitFor(service->ensureConnected(networks(zone))), Maybe());
        // No join ran: nothing for the screens to wait on.
        QCOMPARE(joining, QList<bool>());
        // The order is registry, one look at the adapter, then the DHCP query: being connected
        // already skips the scan and the connect request but not the DHCP check. The state names
        // no adapter, so the fake's "Wi-Fi" is expected.
        const QList<QStringList> expected =
            registryCalls() +
            QList<QStringList>{netsh(kShowInterfaces),
                               netsh({"interface", "ip", "show", "config", "name=\"Wi-Fi\""})};
        QCOMPARE(fake.calls(), expected);
    }

    // A foreign network, a zone network without a profile, DHCP off: every command of a
    // full attempt, argument for argument and in order.
    void fullAttemptIssuesEveryCommand() {
        // With connectAfterPolls at 1, the first look after the connect request does not show the
        // network yet and the second does. That is why calls 9 and 10 below are both looks at the
        // adapter.
        FakeNetsh fake(QJsonObject{{"currentSsid", "Neighbour"},
                                   {"interfaceName", "Wi-Fi 2"},
                                   {"inRange", array({"Vorla Zone"})},
                                   {"connectAfterPolls", 1},
                                   {"dhcp", false}});
        auto service = makeService(fake, 5s);
        LogCapture log;
        QList<bool> joining;
        service->onJoining = [&joining](bool now) { joining.append(now); };

        // The SSID is given with a space on each side; the commands and the final state below all
        // carry the trimmed name.
        QCOMPARE(QCoro::waitFor(service->ensureConnected(networks({" Vorla Zone "}))), Maybe());
        // Exactly one true when joining starts and one false when it ends, so a screen that waits
        // on it is released again.
        QCOMPARE(joining, (QList<bool>{true, false}));

        const QList<QStringList> calls = fake.calls();
        // Three registry calls plus eleven of netsh. This check must come before the at() calls
        // below: QCOMPARE leaves the test when it fails, while at() on a missing index would abort
        // the whole run.
        QCOMPARE(calls.size(), 14);
        QCOMPARE(calls.mid(0, 3), registryCalls());
        QCOMPARE(calls.at(3), netsh(kShowInterfaces));
        QCOMPARE(calls.at(4), netsh({"wlan", "show", "networks"}));
        QCOMPARE(calls.at(5), netsh({"wlan", "show", "profile", "name=\"Vorla Zone\""}));
        // The profile's file name differs from run to run, so the fixed words are compared exactly
        // and the path only by its prefix and closing quote.
        QCOMPARE(calls.at(6).mid(0, 4), netsh({"wlan", "add", "profile"}));
        QVERIFY(calls.at(6).at(4).startsWith("filename=\"") && calls.at(6).at(4).endsWith('"'));
        QCOMPARE(calls.at(6).at(5), "user=current");
        // The adapter is looked at once more between the profile and the connect request, apart
        // from the polls that follow the request.
        QCOMPARE(calls.at(7), netsh(kShowInterfaces));
        QCOMPARE(calls.at(8), netsh({"wlan", "connect", "name=\"Vorla Zone\""}));
        QCOMPARE(calls.at(9), netsh(kShowInterfaces));
        QCOMPARE(calls.at(10), netsh(kShowInterfaces));
        // The adapter name must be the one read from netsh's interface listing, "Wi-Fi 2", and not
        // an assumed "Wi-Fi".
        QCOMPARE(calls.at(11), netsh({"interface", "ip", "show", "config", "name=\"Wi-Fi 2\""}));
        // Address and DNS servers are switched by separate commands, the address first; one does
        // not imply the other.
        QCOMPARE(calls.at(12),
                 netsh({"interface", "ip", "set", "address", "name=\"Wi-Fi 2\"", "source=dhcp"}));
        QCOMPARE(calls.at(13), netsh({"interface", "ip", "set", "dnsservers", "name=\"Wi-Fi 2\"",
                                      "source=dhcp"}));
        QVERIFY(log.lines().contains("WindowsWifi: adaptateur \"Wi-Fi 2\" passé en DHCP"));
        QCOMPARE(fake.state().value("currentSsid").toString(), "Vorla Zone");
    }

    // Each look at the adapter that does not show the network yet is followed by a whole
    // pause, never a shorter one.
    void connectionWaitPausesInFull() {
        // Three looks find nothing and each is followed by a 40 ms pause, so the attempt lasts at
        // least 3 * 40 = 120 ms. There is no upper bound to check, since a busy machine may take
        // longer.
        FakeNetsh fake(QJsonObject{
            {"profiles", array({"Zone"})}, {"inRange", array({"Zone"})}, {"connectAfterPolls", 3}});
        auto service = makeService(fake, 60s);
        service->pollInterval = 40ms;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(QCoro::waitFor(service->ensureConnected(networks({"Zone"}))), Maybe());
        QVERIFY(clock.elapsed() >= 3 * 40);
    }

    // Zone A is listed by the scan but refuses the connect request: the next network is
    // tried at once, without waiting for A.
    void zoneNetworksAreTriedInOrder() {
        // "visible" is what the scan lists, while "inRange" is what accepts a connect request.
        // Zone A is only in the first list, so it passes the scan and is then refused.
        FakeNetsh fake(QJsonObject{{"currentSsid", "Neighbour"},
                                   {"profiles", array({"Zone A", "Zone B", "Zone C"})},
                                   {"visible", array({"Zone A", "Zone B", "Zone C"})},
                                   {"inRange", array({"Zone B", "Zone C"})}});
        auto service = makeService(fake, 60s);
        LogCapture log;

        QCOMPARE(QCoro::waitFor(service->ensureConnected(networks({"Zone A", "Zone B", "Zone C"}))),
                 Maybe());
        // After the refused connect to Zone A the next command is already the profile lookup for
        // Zone B, with no look at the adapter between them. Zone C never appears, because the
        // attempt ends once Zone B is up.
        QCOMPARE(squeezePolls(fake.commands()), (QStringList{
                                                    "wlan show interfaces",
                                                    "wlan show networks",
                                                    "wlan show profile name=\"Zone A\"",
                                                    "wlan show interfaces",
                                                    "wlan connect name=\"Zone A\"",
                                                    "wlan show profile name=\"Zone B\"",
                                                    "wlan show interfaces",
                                                    "wlan connect name=\"Zone B\"",
                                                    "wlan show interfaces",
                                                    "interface ip show config name=\"Wi-Fi\"",
                                                }));
        QCOMPARE(log.count("WindowsWifi: netsh connect"), 1);
        // netsh's own text goes into the log as it came, line end included.
        QVERIFY(log.lines().contains(
            "WindowsWifi: netsh connect \"Zone A\" a échoué — The network specified by "
            "profile \"Zone A\" is not available to connect.\r\n"));
    }

    // Away from the zone: the scan lists none of its networks, so no profile is installed,
    // no connect command runs and nothing is waited for.
    void noZoneNetworkInRange_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("French") << "fr";
    }

    void noZoneNetworkInRange() {
        QFETCH(QString, language);
        // The scan shows two networks, neither from the zone, which gives the "(2 visible)" in the
        // expected log line.
        FakeNetsh fake(QJsonObject{{"language", language},
                                   {"currentSsid", "Neighbour"},
                                   {"visible", array({"Neighbour", "Caf\u00e9 du coin"})}});
        auto service = makeService(fake, 60s);
        LogCapture log;
        QList<bool> joining;
        service->onJoining = [&joining](bool now) { joining.append(now); };

        QCOMPARE(QCoro::waitFor(service->ensureConnected(networks({"Zone A", "Zone B"}))),
                 Maybe("wifi_not_in_range"));
        // onJoining must stay silent here: the scan rules the zone out before any join begins.
        QCOMPARE(joining, QList<bool>());
        // commands() gives netsh's calls as joined strings without the program name, and leaves
        // out reg, which commands("reg") returns. The registry step therefore does not show up in
        // this list.
        QCOMPARE(fake.commands(), (QStringList{"wlan show interfaces", "wlan show networks"}));
        QCOMPARE(log.lines().filter("WindowsWifi"),
                 QStringList{"WindowsWifi.joinZoneNetwork error: none of the zone's networks in "
                             "range (2 visible)"});
    }

    // A scan that cannot be read decides nothing: the networks are tried as before.
    void unreadableScanTriesTheNetworks() {
        // The scan hangs for 4000 ms against a limit of 1500 ms and is given up without a list.
        // That must not be taken for an empty list, which would end the attempt with
        // wifi_not_in_range as in noZoneNetworkInRange.
        FakeNetsh fake(QJsonObject{{"profiles", array({"Zone"})},
                                   {"inRange", array({"Zone"})},
                                   {"hang", array({"netsh wlan show networks"})},
                                   {"hangMs", 4000}});
        auto service = makeService(fake, 5s);
        // Long enough for the commands around the scan to start and answer, under wine too.
        service->processTimeout = 1500ms;
        QCOMPARE(QCoro::waitFor(service->ensureConnected(networks({"Zone"}))), Maybe());
        QVERIFY(fake.commands().contains("wlan connect name=\"Zone\""));
    }

    // Cancelling ends the attempt under way during its connection wait; the next attempt
    // is not affected.
    void cancelEndsTheAttempt() {
        // With connectAfterPolls at -1 the network never comes up, and the 60 s wait is far longer
        // than the test, so only cancel() can end the attempt.
        FakeNetsh fake(QJsonObject{{"profiles", array({"Zone"})},
                                   {"inRange", array({"Zone"})},
                                   {"connectAfterPolls", -1}});
        auto service = makeService(fake, 60s);

        auto attempt = service->ensureConnected(networks({"Zone"}));
        // The task runs until it first has to wait and goes on as the event loop turns, which
        // QTRY_VERIFY does between its checks. Once the connect command is recorded, the attempt
        // is past the profile step.
        QTRY_VERIFY(fake.commands().contains("wlan connect name=\"Zone\""));
        service->cancel();
        QCOMPARE(QCoro::waitFor(std::move(attempt)), Maybe("wifi_cancelled"));
        // A cancelled attempt must not go on to the DHCP step.
        QVERIFY(fake.commands().filter("interface ip").isEmpty());

        // The same service is used again: the fake now connects at once, and a cancellation that
        // stuck to the service would end this attempt as well.
        fake.set("connectAfterPolls", 0);
        service->connectTimeout = 5s;
        QCOMPARE(QCoro::waitFor(service->ensureConnected(networks({"Zone"}))), Maybe());
    }

    // The service may go while an attempt waits (the program quits, the settings change):
    // the attempt ends as cancelled at its next step and never touches the service again.
    void destroyedServiceEndsTheAttempt_data() {
        QTest::addColumn<QJsonObject>("state");
        QTest::newRow("during the connection wait") << QJsonObject{
            {"profiles", array({"Zone"})}, {"inRange", array({"Zone"})}, {"connectAfterPolls", -1}};
        // Here the connect command itself runs for 300 ms, so the service is destroyed while its
        // process is still out and not during a pause between polls.
        QTest::newRow("while netsh runs") << QJsonObject{{"profiles", array({"Zone"})},
                                                         {"inRange", array({"Zone"})},
                                                         {"hang", array({"netsh wlan connect"})},
                                                         {"hangMs", 300}};
    }
    void destroyedServiceEndsTheAttempt() {
        QFETCH(QJsonObject, state);
        FakeNetsh fake(state);
        auto service = makeService(fake, 60s);
        // Far above the 300 ms hang, so the process limit cannot end the attempt and hide what the
        // destruction does.
        service->processTimeout = 60s;

        auto attempt = service->ensureConnected(networks({"Zone"}));
        QTRY_VERIFY(fake.commands().contains("wlan connect name=\"Zone\""));
        // The test holds the task itself, so the coroutine outlives the service and has to notice
        // that it is gone.
        service.reset();
        // Readiness is polled with a limit before waitFor is called: an attempt that never ended
        // would fail here after 10 s instead of blocking the run for good.
        QTRY_VERIFY_WITH_TIMEOUT(attempt.isReady(), 10000);
        QCOMPARE(QCoro::waitFor(std::move(attempt)), Maybe("wifi_cancelled"));
        QVERIFY(fake.commands().filter("interface ip").isEmpty());
    }

    void blankAndRefusedNetworksAreSkipped() {
        // "   " trims to nothing and produces no command at all. "Broken" gets as far as adding
        // its profile, is refused there and is never asked to connect. Hence two profile lookups
        // and two adds, but a single connect.
        FakeNetsh fake(QJsonObject{{"refuseProfiles", array({"Broken"})},
                                   {"inRange", array({"Broken", "Good"})}});
        auto service = makeService(fake, 5s);
        LogCapture log;

        QCOMPARE(QCoro::waitFor(service->ensureConnected(networks({"   ", "Broken", "Good"}))),
                 Maybe());
        const QStringList commands = squeezePolls(fake.commands());
        QCOMPARE(commands.filter("connect"), QStringList{"wlan connect name=\"Good\""});
        QCOMPARE(commands.filter("show profile"), (QStringList{"wlan show profile name=\"Broken\"",
                                                               "wlan show profile name=\"Good\""}));
        QCOMPARE(commands.filter("add profile").size(), 2);
        QVERIFY(log.lines().contains(
            "WindowsWifi: profil refusé pour Broken — Profile format error 0x80420011:\r\n"
            "The network connection profile is corrupted.\r\n"));
    }

    void anExistingProfileIsKept() {
        FakeNetsh fake(QJsonObject{{"profiles", array({"Zone"})}, {"inRange", array({"Zone"})}});
        auto service = makeService(fake, 5s);
        QCOMPARE(QCoro::waitFor(service->ensureConnected(networks({"Zone"}))), Maybe());
        // When the lookup finds a profile, none is added, so the settings Windows has stored for
        // that network, its key included, stay untouched.
        QVERIFY(fake.commands().filter("add profile").isEmpty());
    }

    // Windows joins another zone network by itself while the first one is awaited.
    void anotherZoneNetworkJoinedDuringTheWait() {
        // Zone A accepts the request but never comes up; the fake then moves to "zone b" by
        // itself. The lower case checks that the waiting loop compares names without regard to
        // case, as the first look does.
        FakeNetsh fake(QJsonObject{{"profiles", array({"Zone A", "Zone B"})},
                                   {"inRange", array({"Zone A"})},
                                   {"connectAfterPolls", -1},
                                   {"autoJoin", QJsonObject{{"ssid", "zone b"}, {"atPoll", 4}}}});
        auto service = makeService(fake, 5s);
        LogCapture log;

        QCOMPARE(QCoro::waitFor(service->ensureConnected(networks({"Zone A", "Zone B"}))), Maybe());
        const QStringList commands = fake.commands();
        QCOMPARE(commands.filter("connect"), QStringList{"wlan connect name=\"Zone A\""});
        // Being on Zone B is accepted as it is: no profile lookup and no connect request for it,
        // and Zone A's wait is not run to its end.
        QVERIFY(commands.filter("Zone B").isEmpty());
        // The DHCP check follows here too, although the network that came up is not the one
        // requested.
        QCOMPARE(commands.last(), "interface ip show config name=\"Wi-Fi\"");
        QCOMPARE(log.count("WindowsWifi"), 0);
    }

    void noNetworkComesUp_data() {
        QTest::addColumn<QJsonObject>("state");
        QTest::addColumn<int>("connectFailures");
        // Qt Test checks that the type of each streamed value matches its column, so the rows
        // build a Duration explicitly.
        QTest::addColumn<Duration>("connectTimeout");

        // Refused at once: no wait, so even an hour's connection wait ends promptly.
        QTest::newRow("connect refused")
            << QJsonObject{{"profiles", array({"A", "B"})}, {"visible", array({"A", "B"})}} << 2
            << Duration(3600s);
        QTest::newRow("connected but never up") << QJsonObject{{"profiles", array({"A", "B"})},
                                                               {"inRange", array({"A", "B"})},
                                                               {"connectAfterPolls", -1}}
                                                << 0 << Duration(300ms);
    }

    void noNetworkComesUp() {
        QFETCH(QJsonObject, state);
        QFETCH(int, connectFailures);
        QFETCH(Duration, connectTimeout);
        // Added to every row: the machine starts on a foreign network, so the first look does not
        // end the attempt.
        state["currentSsid"] = "Neighbour";
        FakeNetsh fake(state);
        auto service = makeService(fake, connectTimeout);
        LogCapture log;

        QCOMPARE(QCoro::waitFor(service->ensureConnected(networks({"A", "B"}))),
                 Maybe("wifi_connect_failed"));
        // Three looks at the adapter happen in either row: one at the start and one before each of
        // the two connect requests. Refused networks add none, giving exactly 3. Accepted ones are
        // polled as well, at least once each, giving 5 or more; the bound is low because a slow
        // machine fits fewer 20 ms polls into 300 ms.
        const QStringList commands = fake.commands();
        QCOMPARE(commands.filter("connect"),
                 (QStringList{"wlan connect name=\"A\"", "wlan connect name=\"B\""}));
        QVERIFY(commands.filter("interface ip").isEmpty());
        // A network that accepted the request was polled until its wait ran out.
        if (connectFailures == 0)
            QVERIFY(commands.count("wlan show interfaces") >= 5);
        else
            QCOMPARE(commands.count("wlan show interfaces"), 3);
        // One line for each refused request; a network that accepts and then never comes up logs
        // nothing under this prefix.
        QCOMPARE(log.count("WindowsWifi: netsh connect"), connectFailures);
    }

    void noWirelessAdapter_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en";
        QTest::newRow("French") << "fr";
    }

    void noWirelessAdapter() {
        QFETCH(QString, language);
        FakeNetsh fake(QJsonObject{{"language", language}, {"adapter", false}});
        auto service = makeService(fake);
        // A machine without a wireless adapter is not an error: the attempt ends with an empty
        // result after the first look, and no scan is made.
        QCOMPARE(QCoro::waitFor(service->ensureConnected(networks({"Zone"}))), Maybe());
        QCOMPARE(fake.commands(), QStringList{"wlan show interfaces"});
    }

    // Windows 11 24H2 without location permission: one log line, no network tried.
    void locationPermissionMissing_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("English, exit 1") << "en" << 1;
        // netsh can refuse and still exit with 0, so the refusal has to be recognised from its
        // output and not from the exit code alone.
        QTest::newRow("English, exit 0") << "en" << 0;
        QTest::newRow("French, exit 0") << "fr" << 0;
    }

    void locationPermissionMissing() {
        QFETCH(QString, language);
        QFETCH(int, exitCode);
        // The zone network has a profile and is in range, so nothing but the refusal can keep the
        // attempt from succeeding.
        FakeNetsh fake(QJsonObject{{"language", language},
                                   {"locationDenied", true},
                                   {"locationDeniedExitCode", exitCode},
                                   {"profiles", array({"Zone"})},
                                   {"inRange", array({"Zone"})}});
        auto service = makeService(fake);
        LogCapture log;

        QCOMPARE(QCoro::waitFor(service->ensureConnected(networks({"Zone", "Zone 2"}))),
                 Maybe("wifi_location_denied"));
        QCOMPARE(fake.commands(), QStringList{"wlan show interfaces"});
        // Together with the next check this shows that the single line logged is the one about
        // location.
        QCOMPARE(log.count("WindowsWifi"), 1);
        QCOMPARE(
            log.count("WindowsWifi.netsh wlan show interfaces error: refused, Windows' location"),
            1);
        // The plain query has no way to report a reason, so a refusal looks the same as not being
        // connected.
        QCOMPARE(QCoro::waitFor(service->currentSsid()), Maybe());
    }

    void dhcp_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dhcpOn");
        QTest::addColumn<bool>("failAddress");
        QTest::addColumn<bool>("failDns");
        // The complete expected line; an empty string means that no line mentioning DHCP may
        // appear.
        QTest::addColumn<QString>("logLine");

        // netsh answers in the language of the system, so both "Yes" and "Oui" have to be
        // understood as DHCP being on.
        QTest::newRow("already DHCP (Yes)") << "en" << true << false << false << QString();
        QTest::newRow("already DHCP (Oui)") << "fr" << true << false << false << QString();
        QTest::newRow("switched (No)")
            << "en" << false << false << false << "WindowsWifi: adaptateur \"Wi-Fi\" passé en DHCP";
        QTest::newRow("switched (Non)")
            << "fr" << false << false << false << "WindowsWifi: adaptateur \"Wi-Fi\" passé en DHCP";
        const QString denied =
            "The requested operation requires elevation (Run as administrator).\r\n";
        // The log line ends with the output of the address command, a space, and the output of the
        // DNS command. Here only the first has text, which leaves a trailing space after it.
        QTest::newRow("address refused, DNS still tried")
            << "en" << false << true << false
            << "WindowsWifi: DHCP impossible sur \"Wi-Fi\" (droits administrateur requis ?) — " +
                   denied + " ";
        // Same layout with the address part empty: the space after the dash and the one between
        // the two outputs meet, hence two spaces before the message.
        QTest::newRow("DNS refused")
            << "en" << false << false << true
            << "WindowsWifi: DHCP impossible sur \"Wi-Fi\" (droits administrateur requis ?) "
               "—  " +
                   denied;
    }

    void dhcp() {
        QFETCH(QString, language);
        QFETCH(bool, dhcpOn);
        QFETCH(bool, failAddress);
        QFETCH(bool, failDns);
        QFETCH(QString, logLine);
        FakeNetsh fake(QJsonObject{{"language", language},
                                   {"currentSsid", "Zone"},
                                   {"dhcp", dhcpOn},
                                   {"failSetAddress", failAddress},
                                   {"failSetDns", failDns}});
        auto service = makeService(fake);
        LogCapture log;

        // The result stays empty in all rows: a failed switch to DHCP is logged but does not turn
        // a working connection into an error.
        QCOMPARE(QCoro::waitFor(service->ensureConnected(networks({"Zone"}))), Maybe());
        QStringList expected{"wlan show interfaces", "interface ip show config name=\"Wi-Fi\""};
        // Both commands are expected even when the first is refused, since one can succeed without
        // the other.
        if (!dhcpOn)
            expected += QStringList{"interface ip set address name=\"Wi-Fi\" source=dhcp",
                                    "interface ip set dnsservers name=\"Wi-Fi\" source=dhcp"};
        QCOMPARE(fake.commands(), expected);
        if (logLine.isEmpty())
            QCOMPARE(log.count("DHCP"), 0);
        else
            QCOMPARE(log.lines().filter("DHCP"), QStringList{logLine});
    }

    void noInterfaceNameSkipsDhcp() {
        // DHCP is off here, so a switch would normally follow. Without an adapter name there is
        // nothing to address the command to, and even the query is left out, while the attempt
        // still succeeds.
        FakeNetsh fake(
            QJsonObject{{"currentSsid", "Zone"}, {"interfaceName", ""}, {"dhcp", false}});
        auto service = makeService(fake);
        QCOMPARE(QCoro::waitFor(service->ensureConnected(networks({"Zone"}))), Maybe());
        QCOMPARE(fake.commands(), QStringList{"wlan show interfaces"});
    }

    // Markup characters are escaped in the profile's two names and in the key, while
    // the commands receive the SSID as it is.
    void profileDocument() {
        const QString ssid = "Tom & Jerry's <\"5G\">";
        FakeNetsh fake(QJsonObject{{"inRange", array({ssid})}});
        auto service = makeService(fake, 5s);
        LogCapture log;

        // The first SSID has extra spaces that must be gone from both the document and the
        // commands. The second network is never reached, so its profile must not appear among the
        // added ones.
        const QList<SavedNetwork> zone{{"  " + ssid + " ", "p&ss<w>rd"}, {"Open Caf\u00e9", " "}};
        QCOMPARE(QCoro::waitFor(service->ensureConnected(zone)), Maybe());
        // The quotes inside the SSID are passed on unchanged between the quotes that surround the
        // name.
        QVERIFY(fake.commands().contains("wlan show profile name=\"" + ssid + "\""));
        QVERIFY(fake.commands().contains("wlan connect name=\"" + ssid + "\""));

        const QString escaped = "Tom &amp; Jerry&apos;s &lt;&quot;5G&quot;&gt;";
        // The document is compared as a whole, spacing included, so any change to the template
        // shows here. Having a key selects WPA2PSK with AES and adds the sharedKey block, in
        // contrast to openProfileDocument.
        QCOMPARE(fake.addedProfiles(),
                 QStringList{
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">\n"
                     "  <name>" +
                     escaped +
                     "</name>\n"
                     "  <SSIDConfig>\n"
                     "    <SSID><name>" +
                     escaped +
                     "</name></SSID>\n"
                     "    <nonBroadcast>false</nonBroadcast>\n"
                     "  </SSIDConfig>\n"
                     "  <connectionType>ESS</connectionType>\n"
                     "  <connectionMode>auto</connectionMode>\n"
                     "  <MSM>\n"
                     "    <security>      <authEncryption>\n"
                     "        <authentication>WPA2PSK</authentication>\n"
                     "        <encryption>AES</encryption>\n"
                     "        <useOneX>false</useOneX>\n"
                     "      </authEncryption>\n"
                     "      <sharedKey>\n"
                     "        <keyType>passPhrase</keyType>\n"
                     "        <protected>false</protected>\n"
                     "        <keyMaterial>p&amp;ss&lt;w&gt;rd</keyMaterial>\n"
                     "      </sharedKey>\n"
                     "    </security>\n"
                     "  </MSM>\n"
                     "</WLANProfile>\n"});
        // The key must not reach the log, neither as typed nor in its escaped form. The fragment
        // searched for occurs in the key but not in the SSID.
        QVERIFY(!log.contains("ss<w>") && !log.contains("ss&lt;w"));
        // The fake read the SSID back out of the document, so the escaping round-trips.
        QCOMPARE(fake.state().value("currentSsid").toString(), ssid);
    }

    // A character XML cannot carry makes no profile (netsh would call it corrupted): the
    // network is skipped without a connect attempt, and the next one is tried.
    void ssidThatXmlCannotCarryIsSkipped() {
        // XML 1.0 does not allow U+0001, not even as a character reference, so escaping cannot
        // help.
        const QString broken = QStringLiteral("Zone\u0001");
        FakeNetsh fake(QJsonObject{{"inRange", array({broken, "Good"})}});
        auto service = makeService(fake, 5s);
        LogCapture log;

        QCOMPARE(QCoro::waitFor(service->ensureConnected(networks({broken, "Good"}))), Maybe());
        // The one profile added is that of "Good"; the broken SSID fails before netsh is called.
        QCOMPARE(fake.addedProfiles().size(), 1);
        QVERIFY(!fake.commands().contains("wlan connect name=\"" + broken + "\""));
        QCOMPARE(log.count("WindowsWifi.addProfile " + broken + " error: "), 1);
        QCOMPARE(fake.state().value("currentSsid").toString(), QStringLiteral("Good"));
    }

    void openProfileDocument() {
        FakeNetsh fake(QJsonObject{{"inRange", array({"Caf\u00e9 Vorla"})}});
        auto service = makeService(fake, 5s);

        // A key made of spaces counts as no key: the profile says "open" and "none" and has no
        // sharedKey block.
        QCOMPARE(QCoro::waitFor(service->ensureConnected({{"Caf\u00e9 Vorla", "  "}})), Maybe());
        QCOMPARE(fake.addedProfiles(),
                 QStringList{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<WLANProfile "
                             "xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">\n"
                             "  <name>Caf\u00e9 Vorla</name>\n"
                             "  <SSIDConfig>\n"
                             "    <SSID><name>Caf\u00e9 Vorla</name></SSID>\n"
                             "    <nonBroadcast>false</nonBroadcast>\n"
                             "  </SSIDConfig>\n"
                             "  <connectionType>ESS</connectionType>\n"
                             "  <connectionMode>auto</connectionMode>\n"
                             "  <MSM>\n"
                             "    <security>      <authEncryption>\n"
                             "        <authentication>open</authentication>\n"
                             "        <encryption>none</encryption>\n"
                             "        <useOneX>false</useOneX>\n"
                             "      </authEncryption>\n"
                             "    </security>\n"
                             "  </MSM>\n"
                             "</WLANProfile>\n"});
    }

    // Every attempt gets a profile file of its own in the temporary folder, readable by the
    // user alone, and gone after every outcome: installed, refused, or netsh not answering.
    void profileFileIsAlwaysDeleted() {
        // An empty folder of its own serves as the temporary folder, so a file left behind is
        // found by listing it. The guards are declared after it and run before it is destroyed,
        // which puts the environment back while the folder still exists.
        QTemporaryDir temp;
        const QByteArray oldTemp = qgetenv("TMPDIR");
        const auto restoreTemp = qScopeGuard([&oldTemp] {
            // qgetenv returns a null array for a variable that was not set. Writing that back
            // would leave it set but empty, so it is removed instead.
            if (oldTemp.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", oldTemp);
        });
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
#ifdef Q_OS_WIN
        // Windows takes the temporary folder from TMP, so setting TMPDIR alone would have no
        // effect there.
        const QByteArray oldTmp = qgetenv("TMP");
        const auto restoreTmp = qScopeGuard([&oldTmp] { qputenv("TMP", oldTmp); });
        qputenv("TMP", QFile::encodeName(QDir::toNativeSeparators(temp.path())));
#endif
        // The first attempt covers two outcomes: "Refused" has its profile turned down, while
        // "Good" has it installed and then never comes up, which ends the attempt with
        // wifi_connect_failed.
        FakeNetsh fake(QJsonObject{{"refuseProfiles", array({"Refused"})},
                                   {"inRange", array({"Refused", "Good"})},
                                   {"connectAfterPolls", -1}});
        auto service = makeService(fake);
        LogCapture log;

        QCOMPARE(QCoro::waitFor(service->ensureConnected(networks({"Refused", "Good"}))),
                 Maybe("wifi_connect_failed"));
        // The second attempt covers the third outcome. "Third" has to be visible to get past the
        // scan, and its add command hangs for 4000 ms against a limit of 1500 ms.
        fake.set("hang", array({"netsh wlan add profile"}));
        fake.set("visible", array({"Third"}));
        // Long enough for the commands before it to start and answer, under wine too.
        fake.set("hangMs", 4000);
        service->processTimeout = 1500ms;
        QCOMPARE(QCoro::waitFor(service->ensureConnected(networks({"Third"}))),
                 Maybe("wifi_connect_failed"));

        const QStringList files = fake.addedProfileFiles();
        // The fake has recorded the files of the refused and the installed profile; the add that
        // hung does not count here, though its command does below.
        QCOMPARE(files.size(), 2);
#ifndef Q_OS_WIN
        // On Windows the user's temporary folder is private to the user by its access list.
        for (const QJsonValue& added : fake.state().value("addedProfiles").toArray())
            QVERIFY(added.toObject().value("private").toBool());
#endif
        // A program that is not awaited may start after its time limit (wine is slow to).
        QTRY_COMPARE_WITH_TIMEOUT(fake.commands().filter("add profile").size(), 3, 10000);
        // Holds all three add commands, not only the one that hung.
        const QStringList hung = fake.commands().filter("add profile");
        // The folder's path is escaped because it can contain characters with a meaning in a
        // pattern, such as the backslashes on Windows. The part after "vorla_wifi_" varies and is
        // matched loosely.
        const QRegularExpression name("^filename=\"" +
                                      QRegularExpression::escape(QDir::toNativeSeparators(
                                          QDir(temp.path()).filePath("vorla_wifi_"))) +
                                      "\\w+\\.xml\"$");
        QStringList names;
        for (const QString& command : hung) {
            // Split at spaces, "wlan add profile filename=... user=current" has the file argument
            // as field 3, counting from 0.
            const QString argument = command.section(' ', 3, 3);
            QVERIFY2(name.match(argument).hasMatch(), qPrintable(argument));
            names.append(argument);
        }
        // Still three after removing duplicates, so no two attempts shared a file.
        names.removeDuplicates();
        QCOMPARE(names.size(), 3);
        // Hidden files are listed too, so a leftover cannot escape the check by its name.
        QCOMPARE(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        // Only the command that ran out of time is logged under its own text; the refused profile
        // has a different message.
        QCOMPARE(log.count("WindowsWifi.netsh wlan add profile filename="), 1);
    }

    // The registry commands run once per run of the program: not again on a later
    // attempt, even after they failed, and not twice for overlapping attempts.
    void registryCommandsOncePerRun() {
        // The reg commands run here but fail, and still count as done for the rest of the process.
        FakeNetsh fake(QJsonObject{{"currentSsid", "Zone"}, {"regFails", true}});
        auto service = makeService(fake);
        LogCapture log;

        QCOMPARE(QCoro::waitFor(service->ensureConnected(networks({"Zone"}))), Maybe());
        QCOMPARE(QCoro::waitFor(service->ensureConnected(networks({"Zone"}))), Maybe());
        QCoro::waitFor(service->revalidate(networks({"Zone"})));
        // Three calls of the service, revalidate included, but three reg commands in all and not
        // nine. Each call still looks at the adapter once.
        QCOMPARE(fake.commands("reg").size(), 3);
        QCOMPARE(fake.commands().count("wlan show interfaces"), 3);
        // A reg command that ran and failed leaves no line with this prefix, unlike one that could
        // not run, as in registryFailuresAreLoggedAndPassed.
        QCOMPARE(log.count("WindowsWifi: reg"), 0);

        // Allows the registry step once more, and the recorded calls are cleared so that the
        // counts below start from zero.
        WindowsWifiService::resetCaptivePortalDetectionForTests();
        fake.clearCalls();
        auto other = makeService(fake);
        // Both attempts are started before either is awaited, and they belong to different
        // services, so what keeps the step single has to be shared between instances.
        auto first = service->ensureConnected(networks({"Zone"}));
        auto second = other->ensureConnected(networks({"Zone"}));
        QCOMPARE(QCoro::waitFor(std::move(first)), Maybe());
        QCOMPARE(QCoro::waitFor(std::move(second)), Maybe());
        // Three and not six: the two overlapping attempts share one registry step, while each
        // makes its own look at the adapter.
        QCOMPARE(fake.commands("reg").size(), 3);
        QCOMPARE(fake.commands().count("wlan show interfaces"), 2);
    }

    void registryFailuresAreLoggedAndPassed() {
        // NetshOnly leaves out the fake reg, so each of the three commands fails with an error of
        // its own.
        FakeNetsh fake(QJsonObject{{"currentSsid", "Zone"}}, FakeNetsh::NetshOnly);
        auto service = makeService(fake);
        LogCapture log;

        QCOMPARE(QCoro::waitFor(service->ensureConnected(networks({"Zone"}))), Maybe());
        QStringList regLines = log.lines().filter("WindowsWifi: reg ");
        QCOMPARE(regLines.size(), 3);
        QVERIFY(regLines.at(0).startsWith("WindowsWifi: reg EnableActiveProbing error: "));
        QVERIFY(regLines.at(1).startsWith("WindowsWifi: reg NoActiveProbe error: "));
        QVERIFY(regLines.at(2).startsWith("WindowsWifi: reg DisablePassivePolling error: "));
        // The failures do not stop the attempt: the look at the adapter and the DHCP query still
        // run.
        QCOMPARE(fake.commands().size(), 2);
    }

    void netshNotAnswering() {
        // The fake answers after 2000 ms, ten times the 200 ms limit set below, so the command is
        // given up.
        FakeNetsh fake(
            QJsonObject{{"hang", array({"netsh wlan show interfaces"})}, {"hangMs", 2000}});
        auto service = makeService(fake);
        service->processTimeout = 200ms;
        LogCapture log;

        // No answer ends the attempt quietly, as with a missing adapter: an empty result, and
        // neither a scan nor a connect request.
        QCOMPARE(QCoro::waitFor(service->ensureConnected(networks({"Zone"}))), Maybe());
        // A program that is not awaited may start after its time limit (wine is slow to).
        QTRY_COMPARE_WITH_TIMEOUT(fake.commands(), QStringList{"wlan show interfaces"}, 10000);
        // Only netsh's lines: the registry commands before it share the short limit, and on a
        // loaded machine one of them may not start within it.
        QCOMPARE(
            log.lines().filter("WindowsWifi.netsh"),
            QStringList{"WindowsWifi.netsh wlan show interfaces error: no answer within 200 ms"});
    }

    void currentSsid_data() {
        QTest::addColumn<QJsonObject>("state");
        QTest::addColumn<Maybe>("expected");

        QTest::newRow("connected")
            << QJsonObject{{"currentSsid", "Vorla Zone"}} << Maybe("Vorla Zone");
        QTest::newRow("French") << QJsonObject{{"language", "fr"}, {"currentSsid", "Caf\u00e9"}}
                                << Maybe("Caf\u00e9");
        QTest::newRow("disconnected") << QJsonObject{} << Maybe();
        QTest::newRow("no adapter") << QJsonObject{{"adapter", false}} << Maybe();
        // The machine is connected, but the name cannot be read without permission, so the result
        // is the same empty value as when disconnected.
        QTest::newRow("refused") << QJsonObject{{"currentSsid", "Zone"}, {"locationDenied", true}}
                                 << Maybe();
    }

    void currentSsid() {
        QFETCH(QJsonObject, state);
        QFETCH(Maybe, expected);
        FakeNetsh fake(state);
        auto service = makeService(fake);
        QCOMPARE(QCoro::waitFor(service->currentSsid()), expected);
        // Asking for the current network takes a single look at the adapter. init() has just reset
        // the registry step, so the check below would catch the query triggering it.
        QCOMPARE(fake.commands(), QStringList{"wlan show interfaces"});
        QVERIFY(fake.commands("reg").isEmpty());
    }
};

// Needs no display: the application object is a QCoreApplication, whose event loop is enough for
// processes and timers. The .moc file is included below because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestWindowsWifiService)
#include "test_windows_wifi_service.moc"
