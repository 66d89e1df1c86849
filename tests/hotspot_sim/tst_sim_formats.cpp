// The simulator's text forms: RouterOS durations and byte counts, expiry comments, and
// the JSON configuration.
#include "hotspot_sim.h"
#include "routeros_format.h"

#include <QFile>
#include <QTest>

class TestSimFormats : public QObject {
    Q_OBJECT
private slots:
    void duration_data();
    void duration();
    void parseDuration_data();
    void parseDuration();
    void niceBytes_data();
    void niceBytes();
    void expiryComments();
    void demoConfigLoads();
    void configErrorsChangeNothing_data();
    void configErrorsChangeNothing();
    void configSessionsAndExpiry();
};

void TestSimFormats::duration_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("0s");
    QTest::newRow("seconds") << qint64(59) << QStringLiteral("59s");
    QTest::newRow("minutes") << qint64(900) << QStringLiteral("15m");
    QTest::newRow("mixed") << qint64(7634) << QStringLiteral("2h7m14s");
    QTest::newRow("left") << qint64(78766) << QStringLiteral("21h52m46s");
    QTest::newRow("day") << qint64(86400) << QStringLiteral("1d");
    QTest::newRow("weeks") << qint64(694861) << QStringLiteral("1w1d1h1m1s");
}

void TestSimFormats::duration() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(RouterosFormat::duration(seconds), text);
    QCOMPARE(RouterosFormat::parseDuration(text), std::optional<qint64>(seconds));
}

void TestSimFormats::parseDuration_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("seconds"); // -1: absent
    QTest::newRow("plain seconds") << QStringLiteral("90") << qint64(90);
    QTest::newRow("units") << QStringLiteral("1h30m") << qint64(5400);
    QTest::newRow("spaces") << QStringLiteral("1h 30m") << qint64(-1);
    QTest::newRow("word") << QStringLiteral("soon") << qint64(-1);
    QTest::newRow("negative") << QStringLiteral("-5") << qint64(-1);
}

void TestSimFormats::parseDuration() {
    QFETCH(QString, text);
    QFETCH(qint64, seconds);
    const std::optional<qint64> expected =
        seconds < 0 ? std::nullopt : std::optional<qint64>(seconds);
    QCOMPARE(RouterosFormat::parseDuration(text), expected);
}

void TestSimFormats::niceBytes_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("0 B");
    QTest::newRow("under 1 KiB") << qint64(1023) << QStringLiteral("1023 B");
    QTest::newRow("1 KiB") << qint64(1024) << QStringLiteral("1.0 KiB");
    QTest::newRow("up") << qint64(66794291) << QStringLiteral("63.7 MiB");
    QTest::newRow("down") << qint64(936168653) << QStringLiteral("892.8 MiB");
    QTest::newRow("GiB") << qint64(5) * 1024 * 1024 * 1024 << QStringLiteral("5.0 GiB");
}

void TestSimFormats::niceBytes() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(RouterosFormat::niceBytes(bytes), text);
}

void TestSimFormats::expiryComments() {
    const QDateTime when(QDate(2024, 1, 5), QTime(10, 30, 0));
    QCOMPARE(RouterosFormat::mikhmonDate(when), QStringLiteral("jan/05/2024 10:30:00"));
    QCOMPARE(RouterosFormat::isoDate(when), QStringLiteral("2024-01-05 10:30:00"));
    QCOMPARE(RouterosFormat::mikhmonDate(QDateTime(QDate(2030, 12, 31), QTime(23, 59, 0))),
             QStringLiteral("dec/31/2030 23:59:00"));
}

void TestSimFormats::demoConfigLoads() {
    QFile file(QStringLiteral(DEMO_ZONE_JSON));
    QVERIFY(file.open(QIODevice::ReadOnly));
    HotspotSim sim;
    QString error;
    QVERIFY2(sim.loadJson(file.readAll(), &error), qPrintable(error));
    QCOMPARE(sim.identity(), QStringLiteral("Vorla-Zone"));
    QVERIFY(sim.checkApiPassword(QStringLiteral("vorla_wifi"), QStringLiteral("demo-sim-api")));
    QVERIFY(!sim.checkApiPassword(QStringLiteral("vorla_wifi"), QString()));
    // A voucher, a member, profiles with rate limits, an expiry comment.
    const std::optional<HotspotSim::User> voucher = sim.user(QStringLiteral("VXKQTP"));
    QVERIFY(voucher);
    QCOMPARE(voucher->password, voucher->name);
    QCOMPARE(voucher->limitUptimeSeconds, std::optional<qint64>(3600));
    QVERIFY(voucher->comment.contains(QLatin1Char('/')));
    const std::optional<HotspotSim::User> member = sim.user(QStringLiteral("rindra"));
    QVERIFY(member && member->password != member->name);
    bool rated = false;
    for (const HotspotSim::Profile& profile : sim.profiles())
        rated = rated || !profile.rateLimit.isEmpty();
    QVERIFY(rated);
}

void TestSimFormats::configErrorsChangeNothing_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("not json") << QByteArray("{users:");
    QTest::newRow("not an object") << QByteArray("[]");
    QTest::newRow("user without password")
        << QByteArray(R"({"identity":"x","users":[{"name":"a"}]})");
    QTest::newRow("bad duration") << QByteArray(
        R"({"identity":"x","users":[{"name":"a","voucher":true,"limitUptime":"soon"}]})");
    QTest::newRow("session of nobody")
        << QByteArray(R"({"identity":"x","sessions":[{"user":"b"}]})");
    QTest::newRow("half an account") << QByteArray(R"({"identity":"x","api":{"user":"u"}})");
    QTest::newRow("profile shared by nobody")
        << QByteArray(R"({"identity":"x","profiles":[{"name":"p","sharedUsers":0}]})");
}

void TestSimFormats::configErrorsChangeNothing() {
    QFETCH(QByteArray, json);
    HotspotSim sim;
    QString error;
    QVERIFY(!sim.loadJson(json, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(sim.identity(), QStringLiteral("MikroTik"));
    QVERIFY(!sim.user(QStringLiteral("a")));
}

void TestSimFormats::configSessionsAndExpiry() {
    HotspotSim sim;
    QString error;
    QVERIFY2(sim.loadJson(R"({
        "users": [
            {"name": "V1", "voucher": true, "limitUptime": 3600, "expiresIn": "2d", "expiryForm": "iso"},
            {"name": "V2", "voucher": true, "limitUptime": "30m"}
        ],
        "sessions": [
            {"user": "V1", "address": "127.0.0.5", "uptime": "15m", "bytesIn": 102400},
            {"user": "V2", "address": "127.0.0.6", "uptime": "30m"}
        ]})",
                          &error),
             qPrintable(error));
    const std::optional<HotspotSim::Session> session = sim.session(QStringLiteral("V1"));
    QVERIFY(session);
    QCOMPARE(session->address, QHostAddress(QStringLiteral("127.0.0.5")));
    QCOMPARE(session->uptimeSeconds, qint64(900));
    QCOMPARE(session->bytesIn, qint64(102400));
    QCOMPARE(sim.sessionTimeLeft(*session), std::optional<qint64>(2700));
    // A session loaded at its limit is over at once.
    QVERIFY(!sim.hasSession(QStringLiteral("V2")));
    const QString expected =
        RouterosFormat::isoDate(QDateTime::currentDateTime().addDays(2)).left(10);
    QCOMPARE(sim.user(QStringLiteral("V1"))->comment.left(10), expected);
}

QTEST_GUILESS_MAIN(TestSimFormats)
#include "tst_sim_formats.moc"
