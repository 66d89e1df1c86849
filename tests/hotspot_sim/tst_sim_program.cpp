// The hotspot_sim program: it starts on loopback with a configuration, prints its ports,
// serves both sides, and refuses any address that is not loopback.
#include "sim_process.h"
#include "sim_test_client.h"

#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTest>

class TestSimProgram : public QObject {
    Q_OBJECT
private slots:
    void servesTheDemoZone();
    void refusesAddressesOffLoopback_data();
    void refusesAddressesOffLoopback();
    void refusesABadConfiguration();
    void faultFromTheCommandLine();
    void refusesBadFaultOptions_data();
    void refusesBadFaultOptions();
};

void TestSimProgram::servesTheDemoZone() {
    SimProcess sim;
    QVERIFY2(sim.start({QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                        QStringLiteral("--http-port"), QStringLiteral("0"),
                        QStringLiteral("--api-port"), QStringLiteral("0"),
                        QStringLiteral("--config"), QStringLiteral(DEMO_ZONE_JSON)}),
             qPrintable(sim.output() + sim.errors()));

    QNetworkAccessManager network;
    const HttpReply page =
        httpGet(network, QUrl(QStringLiteral("http://127.0.0.1:%1/login").arg(sim.httpPort())));
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains("hexMD5("));

    ApiTestClient api;
    QVERIFY(api.connectTo(sim.apiPort()));
    QVERIFY(api.login(QStringLiteral("vorla_wifi"), QStringLiteral("demo-sim-api")));
    api.send({QStringLiteral("/system/identity/print")});
    const QList<QStringList> identity = api.readReply();
    QCOMPARE(identity.first(),
             (QStringList{QStringLiteral("!re"), QStringLiteral("=name=Vorla-Zone")}));
}

void TestSimProgram::refusesAddressesOffLoopback_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("any") << QStringLiteral("0.0.0.0");
    QTest::newRow("any v6") << QStringLiteral("::");
    QTest::newRow("private") << QStringLiteral("192.168.88.1");
    QTest::newRow("not an address") << QStringLiteral("router.local");
}

void TestSimProgram::refusesAddressesOffLoopback() {
    QFETCH(QString, address);
    SimProcess sim;
    QCOMPARE(sim.run({QStringLiteral("--listen"), address}), 2);
    QVERIFY(sim.errors().contains(QLatin1String("only loopback addresses are allowed")));
    QVERIFY(sim.output().isEmpty());
}

void TestSimProgram::refusesABadConfiguration() {
    QTemporaryFile config;
    QVERIFY(config.open());
    config.write(R"({"users": [{"name": "x"}]})");
    config.close();
    SimProcess sim;
    QCOMPARE(sim.run({QStringLiteral("--config"), config.fileName()}), 2);
    QVERIFY(sim.errors().contains(QLatin1String("bad configuration")));
}

// The demo zone with its API service off, and with a dripped reply.
void TestSimProgram::faultFromTheCommandLine() {
    const QStringList zone{QStringLiteral("--config"), QStringLiteral(DEMO_ZONE_JSON)};
    SimProcess off;
    QVERIFY2(off.start(zone + QStringList{QStringLiteral("--api-refused")}),
             qPrintable(off.output() + off.errors()));
    QTcpSocket refused;
    refused.connectToHost(QHostAddress::LocalHost, off.apiPort());
    QVERIFY(!refused.waitForConnected(3000));
    QCOMPARE(refused.error(), QAbstractSocket::ConnectionRefusedError);
    QNetworkAccessManager network;
    QCOMPARE(httpGet(network, QUrl(QStringLiteral("http://127.0.0.1:%1/login").arg(off.httpPort())))
                 .status,
             200);

    SimProcess drip;
    QVERIFY2(drip.start(zone + QStringList{QStringLiteral("--api-fault"), QStringLiteral("drip"),
                                           QStringLiteral("--drip-ms"), QStringLiteral("1")}),
             qPrintable(drip.output() + drip.errors()));
    ApiTestClient api;
    QVERIFY(api.connectTo(drip.apiPort()));
    QVERIFY(api.login(QStringLiteral("vorla_wifi"), QStringLiteral("demo-sim-api")));
    api.send({QStringLiteral("/system/identity/print")});
    QCOMPARE(api.readReply(5000).size(), 2);
}

void TestSimProgram::refusesBadFaultOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown fault") << QStringList{"--api-fault", "slow"}
                                   << QStringLiteral("--api-fault takes one of: silent, ");
    QTest::newRow("unknown replies") << QStringList{"--api-fault", "drip", "--api-fault-at", "x"}
                                     << QStringLiteral("--api-fault-at takes login or command");
    QTest::newRow("no drip rate") << QStringList{"--drip-ms", "0"}
                                  << QStringLiteral("--drip-ms takes a number");
    QTest::newRow("no idle timeout") << QStringList{"--idle-timeout", "0"}
                                     << QStringLiteral("--idle-timeout takes a number of seconds");
}
void TestSimProgram::refusesBadFaultOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    SimProcess sim;
    QCOMPARE(sim.run(arguments), 2);
    QVERIFY2(sim.errors().contains(error), qPrintable(sim.errors()));
}

QTEST_GUILESS_MAIN(TestSimProgram)
#include "tst_sim_program.moc"
