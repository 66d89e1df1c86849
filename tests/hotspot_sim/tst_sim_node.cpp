// node-routeros, a RouterOS API client that nobody here wrote, logs in to the simulator
// (plain login and the older challenge) and runs the four print commands; node also
// checks the login page's MD5 script. Skipped when scripts/setup-node has not run.
#include "hotspot_pages.h"
#include "sim_process.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

const int skipCode = 77; // the SKIP_RETURN_CODE of this test

QString nodeProgram() {
    return QStandardPaths::findExecutable(QStringLiteral("node"));
}

QString nodeDir() {
    return QStringLiteral(ROUTEROS_NODE_DIR);
}

bool packageInstalled() {
    return QFile::exists(nodeDir() + QStringLiteral("/node_modules/node-routeros/package.json"));
}

const QByteArray zone = R"({
    "identity": "Vorla-Zone",
    "api": {"user": "vorla_wifi", "password": "node-check-pw"},
    "profiles": [{"name": "ticket-2h", "rateLimit": "2M/4M"}],
    "users": [{"name": "VXKQTP", "voucher": true, "profile": "ticket-2h",
               "limitUptime": "2h13m10s", "limitBytesTotal": 1073741824,
               "comment": "jan/15/2024 10:30:00"}],
    "sessions": [{"user": "VXKQTP", "address": "127.0.0.1", "uptime": "15m",
                  "bytesIn": 102400, "bytesOut": 2048}]
})";

} // namespace

class TestSimNode : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void printCommands_data();
    void printCommands();
    void wrongPasswordIsRefused();
    void loginPageMd5();

private:
    // Runs check.js; its JSON line, or an empty object when it failed.
    QJsonObject check(const QStringList& arguments);
    bool startSim(SimProcess& sim, const QStringList& extra);

    QTemporaryDir _dir;
};

void TestSimNode::initTestCase() {
    QVERIFY(_dir.isValid());
    QFile config(_dir.filePath(QStringLiteral("zone.json")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(zone);
}

QJsonObject TestSimNode::check(const QStringList& arguments) {
    QProcess node;
    node.setWorkingDirectory(nodeDir());
    node.start(nodeProgram(), QStringList{nodeDir() + QStringLiteral("/check.js")} + arguments);
    // The simulator runs in another process: a plain blocking wait is fine here.
    if (!node.waitForFinished(20000)) {
        node.kill();
        node.waitForFinished();
        qWarning("check.js did not finish");
        return {};
    }
    const QByteArray errors = node.readAllStandardError();
    if (node.exitCode() != 0)
        qWarning("check.js: %s", errors.constData());
    return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
}

bool TestSimNode::startSim(SimProcess& sim, const QStringList& extra) {
    return sim.start(QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                                 QStringLiteral("--config"),
                                 _dir.filePath(QStringLiteral("zone.json"))} +
                     extra);
}

void TestSimNode::printCommands_data() {
    QTest::addColumn<QStringList>("options");
    QTest::newRow("plain login (6.43+)") << QStringList();
    QTest::newRow("challenge login") << QStringList{QStringLiteral("--legacy-api-login")};
}

void TestSimNode::printCommands() {
    QFETCH(QStringList, options);
    SimProcess sim;
    QVERIFY(startSim(sim, options));
    const QJsonObject result = check({QStringLiteral("queries"), QStringLiteral("127.0.0.1"),
                                      QString::number(sim.apiPort()), QStringLiteral("vorla_wifi"),
                                      QStringLiteral("node-check-pw"), QStringLiteral("VXKQTP")});
    QCOMPARE(result.value(QLatin1String("login")).toString(), QStringLiteral("ok"));

    const QJsonArray active = result.value(QLatin1String("active")).toArray();
    QCOMPARE(active.size(), 1);
    const QJsonObject session = active.first().toObject();
    QCOMPARE(session.value(QLatin1String("user")).toString(), QStringLiteral("VXKQTP"));
    QCOMPARE(session.value(QLatin1String("address")).toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(session.value(QLatin1String("login-by")).toString(), QStringLiteral("http-chap"));
    QCOMPARE(session.value(QLatin1String("bytes-in")).toString(), QStringLiteral("102400"));
    // The clock follows real time in the program: a second may have passed.
    QVERIFY(session.value(QLatin1String("uptime")).toString().startsWith(QLatin1String("15m")));
    QVERIFY(session.value(QLatin1String("session-time-left"))
                .toString()
                .startsWith(QLatin1String("1h58m")));
    QVERIFY(!session.contains(QLatin1String(".id"))); // not in the property list

    const QJsonObject user = result.value(QLatin1String("user")).toArray().first().toObject();
    QCOMPARE(user.value(QLatin1String("profile")).toString(), QStringLiteral("ticket-2h"));
    QCOMPARE(user.value(QLatin1String("limit-uptime")).toString(), QStringLiteral("2h13m10s"));
    QCOMPARE(user.value(QLatin1String("limit-bytes-total")).toString(),
             QStringLiteral("1073741824"));
    QCOMPARE(user.value(QLatin1String("comment")).toString(),
             QStringLiteral("jan/15/2024 10:30:00"));
    const QJsonObject profile = result.value(QLatin1String("profile")).toArray().first().toObject();
    QCOMPARE(profile.value(QLatin1String("rate-limit")).toString(), QStringLiteral("2M/4M"));
    const QJsonObject identity =
        result.value(QLatin1String("identity")).toArray().first().toObject();
    QCOMPARE(identity.value(QLatin1String("name")).toString(), QStringLiteral("Vorla-Zone"));
    QCOMPARE(result.value(QLatin1String("trap")).toString(),
             QStringLiteral("no such command or directory (nothing)"));
}

void TestSimNode::wrongPasswordIsRefused() {
    for (const QStringList& options :
         {QStringList(), QStringList{QStringLiteral("--legacy-api-login")}}) {
        SimProcess sim;
        QVERIFY(startSim(sim, options));
        const QJsonObject result = check(
            {QStringLiteral("queries"), QStringLiteral("127.0.0.1"), QString::number(sim.apiPort()),
             QStringLiteral("vorla_wifi"), QStringLiteral("wrong"), QStringLiteral("VXKQTP")});
        QCOMPARE(result.value(QLatin1String("login")).toString(), QStringLiteral("refused"));
        // node-routeros recognises the router's own refusal text.
        QCOMPARE(result.value(QLatin1String("errno")).toString(), QStringLiteral("CANTLOGIN"));
    }
}

void TestSimNode::loginPageMd5() {
    const QString script = _dir.filePath(QStringLiteral("md5.js"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(HotspotPages::md5Script());
    file.close();
    const QJsonObject result = check({QStringLiteral("md5"), script});
    QCOMPARE(result.value(QLatin1String("md5")).toString(), QStringLiteral("ok"));
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (nodeProgram().isEmpty() || !packageInstalled()) {
        std::printf("SKIP: node or the node-routeros package is missing in %s "
                    "(run scripts/setup-node)\n",
                    qPrintable(QDir::toNativeSeparators(nodeDir())));
        return skipCode;
    }
    TestSimNode test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sim_node.moc"
