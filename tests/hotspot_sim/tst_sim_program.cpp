// The hotspot_sim program: it starts on loopback with a configuration, prints its ports,
// serves both sides, and refuses any address that is not loopback.
#include "sim_process.h"
#include "sim_test_client.h"

#include <QTemporaryFile>
#include <QTest>

class TestSimProgram : public QObject {
    Q_OBJECT
private slots:
    void servesTheDemoZone();
    void refusesAddressesOffLoopback_data();
    void refusesAddressesOffLoopback();
    void refusesABadConfiguration();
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

QTEST_GUILESS_MAIN(TestSimProgram)
#include "tst_sim_program.moc"
