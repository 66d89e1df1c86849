// The simulator's web side: the login page and its CHAP check, the status page, the
// logout, and the session limits.
#include "hotspot_sim.h"
#include "sim_test_client.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace {

// The CHAP call of the standard login page, as a reader of that page looks for it.
const QRegularExpression chapCall(QStringLiteral(
    R"(hexMD5\(\s*'((?:\\.|[^'\\])*)'\s*\+\s*[A-Za-z_$][\w$.]*\.password\.value\s*\+\s*'((?:\\.|[^'\\])*)'\s*\))"));

QByteArray octalBytes(const QString& escapes) {
    QByteArray bytes;
    static const QRegularExpression escape(QStringLiteral(R"(\\([0-7]{3}))"));
    for (auto it = escape.globalMatch(escapes); it.hasNext();)
        bytes.append(char(it.next().captured(1).toInt(nullptr, 8)));
    return bytes;
}

QString chapHash(const QByteArray& id, const QString& password, const QByteArray& challenge) {
    return QString::fromLatin1(
        QCryptographicHash::hash(id + password.toUtf8() + challenge, QCryptographicHash::Md5)
            .toHex());
}

QByteArray form(const QString& username, const QString& password, const QString& dst = {}) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("username"), username);
    query.addQueryItem(QStringLiteral("password"), password);
    query.addQueryItem(QStringLiteral("dst"), dst);
    query.addQueryItem(QStringLiteral("popup"), QStringLiteral("true"));
    return query.query(QUrl::FullyEncoded).toUtf8();
}

} // namespace

class TestSimWeb : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loginPageIsBuiltLikeTheRouters();
    void chapLogin_data();
    void chapLogin();
    void plainLoginWhenChapIsOff();
    void chapInHiddenFields();
    void redirectAfterLogin_data();
    void redirectAfterLogin();
    void statusPage();
    void statusWithoutSessionRedirects();
    void logoutEndsTheSession();
    void sessionEndsAtItsLimits();
    void idleSessionEndsAtTheIdleTimeout();
    void sessionEndedFromOutside();
    void uptimeAddsUpAcrossSessions();
    void refusalsSayWhyInTheTemplatesErrorPlace_data();
    void refusalsSayWhyInTheTemplatesErrorPlace();
    void sharedProfileTakesMoreSessions();

private:
    QUrl url(const QString& path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(_sim->httpPort()).arg(path));
    }
    // Loads the login page and logs in the way its script would.
    HttpReply chapLogin(const QString& user, const QString& password, const QString& dst = {});

    std::unique_ptr<HotspotSim> _sim;
    std::unique_ptr<QNetworkAccessManager> _network;
};

void TestSimWeb::init() {
    _sim = std::make_unique<HotspotSim>();
    _sim->addProfile({QStringLiteral("ticket-1j"), QStringLiteral("4M/8M")});
    HotspotSim::User voucher = HotspotSim::User::voucher(QStringLiteral("VXKQTP"));
    voucher.limitUptimeSeconds = 86400;
    _sim->addUser(voucher);
    _sim->addUser({QStringLiteral("rindra"), QStringLiteral("s3cret é"), QStringLiteral("default"),
                   std::nullopt, std::nullopt, QString()});
    QVERIFY(_sim->listenHttp());
    _network = std::make_unique<QNetworkAccessManager>();
}

void TestSimWeb::cleanup() {
    _network.reset();
    _sim.reset();
}

HttpReply TestSimWeb::chapLogin(const QString& user, const QString& password, const QString& dst) {
    const HttpReply page = httpGet(*_network, url(QStringLiteral("/login")));
    const QRegularExpressionMatch call = chapCall.match(QString::fromUtf8(page.body));
    if (!call.hasMatch())
        return {};
    const QString hash =
        chapHash(octalBytes(call.captured(1)), password, octalBytes(call.captured(2)));
    return httpPost(*_network, url(QStringLiteral("/login")), form(user, hash, dst));
}

void TestSimWeb::loginPageIsBuiltLikeTheRouters() {
    const HttpReply first = httpGet(*_network, url(QStringLiteral("/login")));
    QCOMPARE(first.status, 200);
    const QString page = QString::fromUtf8(first.body);
    // The hidden form and its four fields, then the visible form.
    static const QRegularExpression sendin(
        QStringLiteral(R"(<form name="sendin" action="/login" method="post">\s*)"
                       R"(<input type="hidden" name="username">\s*)"
                       R"(<input type="hidden" name="password">\s*)"
                       R"(<input type="hidden" name="dst" value="">\s*)"
                       R"(<input type="hidden" name="popup" value="true">\s*</form>)"));
    QVERIFY(sendin.match(page).hasMatch());
    QVERIFY(page.contains(QLatin1String("<form name=\"login\"")));
    QVERIFY(page.indexOf(QLatin1String("name=\"sendin\"")) <
            page.indexOf(QLatin1String("name=\"login\"")));

    // One octal escape for the identifier, sixteen for the challenge, each of three digits,
    // and they are the values the simulator will check against.
    const QRegularExpressionMatch call = chapCall.match(page);
    QVERIFY(call.hasMatch());
    static const QRegularExpression escapes(QStringLiteral(R"(^(?:\\[0-7]{3})+$)"));
    QVERIFY(escapes.match(call.captured(1)).hasMatch());
    QVERIFY(escapes.match(call.captured(2)).hasMatch());
    QCOMPARE(call.captured(1).size(), 4);
    QCOMPARE(call.captured(2).size(), 64);
    const std::optional<HotspotSim::Challenge> issued =
        _sim->lastChallenge(QHostAddress::LocalHost);
    QVERIFY(issued);
    QCOMPARE(octalBytes(call.captured(1)), QByteArray(1, char(issued->id)));
    QCOMPARE(octalBytes(call.captured(2)), issued->bytes);

    // Each page has fresh values.
    const HttpReply second = httpGet(*_network, url(QStringLiteral("/login")));
    QVERIFY(chapCall.match(QString::fromUtf8(second.body)).captured(2) != call.captured(2));
    QVERIFY(!page.contains(QLatin1String("chap-id")));
}

void TestSimWeb::chapLogin_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("voucher code") << QStringLiteral("VXKQTP") << QStringLiteral("VXKQTP") << true;
    QTest::newRow("member, UTF-8 password")
        << QStringLiteral("rindra") << QStringLiteral("s3cret é") << true;
    QTest::newRow("wrong password")
        << QStringLiteral("rindra") << QStringLiteral("s3cret") << false;
    QTest::newRow("name in other case")
        << QStringLiteral("vxkqtp") << QStringLiteral("VXKQTP") << false;
    QTest::newRow("unknown user") << QStringLiteral("nobody") << QStringLiteral("x") << false;
}

void TestSimWeb::chapLogin() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    const HttpReply reply = chapLogin(user, password);
    if (accepted) {
        QCOMPARE(reply.status, 302);
        QCOMPARE(reply.location, QStringLiteral("/status"));
        const std::optional<HotspotSim::Session> session = _sim->sessionAt(QHostAddress::LocalHost);
        QVERIFY(session);
        QCOMPARE(session->user, user);
        QCOMPARE(session->loginBy, QStringLiteral("http-chap"));
        QCOMPARE(session->macAddress, QStringLiteral("02:00:7F:00:00:01"));
    } else {
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.body.contains("<form name=\"login\""));
        QVERIFY(reply.body.contains("invalid username or password"));
        QVERIFY(_sim->sessions().isEmpty());
    }
    // The posted fields are on record in their order, the password masked.
    const auto fields = _sim->lastLoginForm();
    QCOMPARE(fields.size(), 4);
    QCOMPARE(fields.at(0), qMakePair(QStringLiteral("username"), user));
    QCOMPARE(fields.at(1).second, QStringLiteral("<masked>"));
}

void TestSimWeb::plainLoginWhenChapIsOff() {
    // With CHAP on, the plain password is not a CHAP response.
    httpGet(*_network, url(QStringLiteral("/login")));
    QCOMPARE(httpPost(*_network, url(QStringLiteral("/login")),
                      form(QStringLiteral("VXKQTP"), QStringLiteral("VXKQTP")))
                 .status,
             200);
    QVERIFY(!_sim->hasSession(QStringLiteral("VXKQTP")));

    _sim->setChapEnabled(false);
    const HttpReply page = httpGet(*_network, url(QStringLiteral("/login")));
    QVERIFY(!page.body.contains("hexMD5"));
    QVERIFY(page.body.contains("name=\"sendin\""));
    const HttpReply reply = httpPost(*_network, url(QStringLiteral("/login")),
                                     form(QStringLiteral("rindra"), QStringLiteral("s3cret é")));
    QCOMPARE(reply.status, 302);
    QCOMPARE(_sim->session(QStringLiteral("rindra"))->loginBy, QStringLiteral("http-pap"));

    // The router takes the login as a GET with the fields in the query, too.
    _sim->endSession(QStringLiteral("rindra"));
    QCOMPARE(
        httpGet(*_network, url(QStringLiteral("/login?username=VXKQTP&password=VXKQTP"))).status,
        302);
    QVERIFY(_sim->hasSession(QStringLiteral("VXKQTP")));
}

void TestSimWeb::chapInHiddenFields() {
    _sim->setChapHiddenFields(true);
    const QString page = QString::fromUtf8(httpGet(*_network, url(QStringLiteral("/login"))).body);
    QVERIFY(!chapCall.match(page).hasMatch());
    static const QRegularExpression idField(
        QStringLiteral(R"re(name="chap-id"\s+value="([^"]*)")re"));
    static const QRegularExpression challengeField(
        QStringLiteral(R"re(name="chap-challenge"\s+value="([^"]*)")re"));
    const QByteArray id = octalBytes(idField.match(page).captured(1));
    const QByteArray challenge = octalBytes(challengeField.match(page).captured(1));
    QCOMPARE(id.size(), 1);
    QCOMPARE(challenge.size(), 16);
    const HttpReply reply =
        httpPost(*_network, url(QStringLiteral("/login")),
                 form(QStringLiteral("VXKQTP"), chapHash(id, QStringLiteral("VXKQTP"), challenge)));
    QCOMPARE(reply.status, 302);
}

void TestSimWeb::redirectAfterLogin_data() {
    QTest::addColumn<QString>("dst");
    QTest::addColumn<QString>("location");
    QTest::newRow("empty") << QString() << QStringLiteral("/status");
    QTest::newRow("path") << QStringLiteral("/status?x=1") << QStringLiteral("/status?x=1");
    QTest::newRow("loopback url") << QStringLiteral("http://127.0.0.1:8080/status")
                                  << QStringLiteral("http://127.0.0.1:8080/status");
    QTest::newRow("other host") << QStringLiteral("http://192.168.88.1/status")
                                << QStringLiteral("/status");
    QTest::newRow("scheme-relative")
        << QStringLiteral("//example.org/") << QStringLiteral("/status");
    QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << QStringLiteral("/status");
}

void TestSimWeb::redirectAfterLogin() {
    QFETCH(QString, dst);
    QFETCH(QString, location);
    const HttpReply reply = chapLogin(QStringLiteral("VXKQTP"), QStringLiteral("VXKQTP"), dst);
    QCOMPARE(reply.status, 302);
    QCOMPARE(reply.location, location);
}

void TestSimWeb::statusPage() {
    QCOMPARE(chapLogin(QStringLiteral("VXKQTP"), QStringLiteral("VXKQTP")).status, 302);
    QString page = QString::fromUtf8(httpGet(*_network, url(QStringLiteral("/status"))).body);
    QVERIFY2(page.contains(QLatin1String("<td>0 B / 0 B</td>")), qPrintable(page));
    QVERIFY(page.contains(QLatin1String("<td>0s / 1d</td>")));

    _sim->advance(std::chrono::seconds(2 * 3600 + 7 * 60 + 14));
    _sim->addTraffic(QStringLiteral("VXKQTP"), 66794291, 936168653);
    page = QString::fromUtf8(httpGet(*_network, url(QStringLiteral("/status"))).body);
    QVERIFY(page.contains(QLatin1String("<td>bytes up/down:</td><td>63.7 MiB / 892.8 MiB</td>")));
    QVERIFY(page.contains(QLatin1String("<td>connected / left:</td><td>2h7m14s / 21h52m46s</td>")));
    // The user name as one text in one element, after the figures; no element ids.
    QVERIFY(page.contains(QLatin1String("<p>Utilisateur : VXKQTP</p>")));
    QVERIFY(page.indexOf(QLatin1String("Utilisateur")) > page.indexOf(QLatin1String("21h52m46s")));
    QVERIFY(!page.contains(QLatin1String(" id=")));
    QCOMPARE(page.count(QLatin1String("tilisateur")), 1);

    // A user without an uptime limit has an empty time left.
    _sim->openSession(QStringLiteral("rindra"));
    page = QString::fromUtf8(httpGet(*_network, url(QStringLiteral("/status"))).body);
    QVERIFY(page.contains(QLatin1String("<td>connected / left:</td><td>0s / </td>")));
    QVERIFY(page.contains(QLatin1String("Utilisateur : rindra")));
}

void TestSimWeb::statusWithoutSessionRedirects() {
    const HttpReply reply = httpGet(*_network, url(QStringLiteral("/status")));
    QCOMPARE(reply.status, 302);
    QCOMPARE(reply.location, QStringLiteral("/login"));
    // A session of another address is not this client's.
    QVERIFY(_sim->openSession(QStringLiteral("rindra"), QHostAddress(QStringLiteral("127.0.0.9"))));
    QCOMPARE(httpGet(*_network, url(QStringLiteral("/status"))).status, 302);
}

void TestSimWeb::logoutEndsTheSession() {
    QSignalSpy ended(_sim.get(), &HotspotSim::sessionEnded);
    QVERIFY(_sim->openSession(QStringLiteral("VXKQTP")));
    QCOMPARE(httpGet(*_network, url(QStringLiteral("/logout"))).status, 200);
    QVERIFY(!_sim->hasSession(QStringLiteral("VXKQTP")));
    QCOMPARE(ended.count(), 1);
    QCOMPARE(httpGet(*_network, url(QStringLiteral("/status"))).status, 302);
    QCOMPARE(httpGet(*_network, url(QStringLiteral("/logout"))).status, 302);
}

void TestSimWeb::sessionEndsAtItsLimits() {
    HotspotSim::User hour = HotspotSim::User::voucher(QStringLiteral("HOUR"));
    hour.limitUptimeSeconds = 3600;
    HotspotSim::User small = HotspotSim::User::voucher(QStringLiteral("SMALL"));
    small.limitBytesTotal = 1000;
    _sim->addUser(hour);
    _sim->addUser(small);
    QSignalSpy ended(_sim.get(), &HotspotSim::sessionEnded);

    QVERIFY(_sim->openSession(QStringLiteral("HOUR"), QHostAddress(QStringLiteral("127.0.0.2"))));
    _sim->advance(std::chrono::seconds(3599));
    QCOMPARE(_sim->sessionTimeLeft(*_sim->session(QStringLiteral("HOUR"))),
             std::optional<qint64>(1));
    _sim->advance(std::chrono::seconds(600)); // past the limit: the router stops at it
    QVERIFY(!_sim->hasSession(QStringLiteral("HOUR")));
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0).at(1).toString(), QStringLiteral("user HOUR has reached uptime limit"));

    QVERIFY(_sim->openSession(QStringLiteral("SMALL"), QHostAddress(QStringLiteral("127.0.0.3"))));
    QVERIFY(_sim->addTraffic(QStringLiteral("SMALL"), 400, 500));
    QVERIFY(_sim->hasSession(QStringLiteral("SMALL")));
    QVERIFY(_sim->addTraffic(QStringLiteral("SMALL"), 100, 0));
    QVERIFY(!_sim->hasSession(QStringLiteral("SMALL")));

    // Neither may log in again; the page tells why.
    _sim->setChapEnabled(false);
    HttpReply reply = httpPost(*_network, url(QStringLiteral("/login")),
                               form(QStringLiteral("HOUR"), QStringLiteral("HOUR")));
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.body.contains("user HOUR has reached uptime limit"));
    reply = httpPost(*_network, url(QStringLiteral("/login")),
                     form(QStringLiteral("SMALL"), QStringLiteral("SMALL")));
    QVERIFY(reply.body.contains("user SMALL has reached traffic limit"));
    QVERIFY(_sim->sessions().isEmpty());
}

void TestSimWeb::uptimeAddsUpAcrossSessions() {
    HotspotSim::User hour = HotspotSim::User::voucher(QStringLiteral("HOUR"));
    hour.limitUptimeSeconds = 3600;
    _sim->addUser(hour);
    QVERIFY(_sim->openSession(QStringLiteral("HOUR")));
    _sim->advance(std::chrono::seconds(1200));
    _sim->endSession(QStringLiteral("HOUR"));
    _sim->advance(std::chrono::seconds(5000)); // no session: nothing is counted
    QVERIFY(_sim->openSession(QStringLiteral("HOUR")));
    const HotspotSim::Session session = *_sim->session(QStringLiteral("HOUR"));
    QCOMPARE(session.uptimeSeconds, qint64(0));
    QCOMPARE(_sim->sessionTimeLeft(session), std::optional<qint64>(2400));
}

// The router writes its error text where the standard template shows $(error); a profile
// shares one session per user unless it says otherwise.
void TestSimWeb::refusalsSayWhyInTheTemplatesErrorPlace_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("error");
    QTest::newRow("wrong password") << "rindra"
                                    << "wrong"
                                    << "invalid username or password";
    QTest::newRow("unknown user") << "nobody"
                                  << "x"
                                  << "invalid username or password";
    QTest::newRow("time used up") << "HOUR"
                                  << "HOUR"
                                  << "user HOUR has reached uptime limit";
    QTest::newRow("data used up") << "SMALL"
                                  << "SMALL"
                                  << "user SMALL has reached traffic limit";
    QTest::newRow("session elsewhere") << "VXKQTP"
                                       << "VXKQTP"
                                       << "no more sessions are allowed for user VXKQTP";
}

void TestSimWeb::refusalsSayWhyInTheTemplatesErrorPlace() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, error);
    HotspotSim::User hour = HotspotSim::User::voucher(QStringLiteral("HOUR"));
    hour.limitUptimeSeconds = 60;
    HotspotSim::User small = HotspotSim::User::voucher(QStringLiteral("SMALL"));
    small.limitBytesTotal = 1000;
    _sim->addUser(hour);
    _sim->addUser(small);
    QVERIFY(_sim->openSession(QStringLiteral("HOUR"), QHostAddress(QStringLiteral("127.0.0.2"))));
    _sim->advance(std::chrono::seconds(60));
    QVERIFY(_sim->openSession(QStringLiteral("SMALL"), QHostAddress(QStringLiteral("127.0.0.3"))));
    QVERIFY(_sim->addTraffic(QStringLiteral("SMALL"), 1000, 0));
    QVERIFY(_sim->openSession(QStringLiteral("VXKQTP"), QHostAddress(QStringLiteral("127.0.0.4"))));

    const HttpReply reply = chapLogin(user, password);
    QCOMPARE(reply.status, 200);
    const QString page = QString::fromUtf8(reply.body);
    QVERIFY2(page.contains(QStringLiteral(R"(<div style="color: #FF8080; font-size: 9px">)") +
                           error + QStringLiteral("</div>")),
             qPrintable(page));
    QVERIFY(!_sim->sessionAt(QHostAddress::LocalHost));

    // The page before any post shows no error.
    QVERIFY(!httpGet(*_network, url(QStringLiteral("/login"))).body.contains("#FF8080"));
}

void TestSimWeb::sharedProfileTakesMoreSessions() {
    QVERIFY(_sim->loadJson(R"({"identity": "z", "chap": false,
        "profiles": [{"name": "family", "sharedUsers": 2}],
        "users": [{"name": "FAM", "voucher": true, "profile": "family"}]})"));
    QVERIFY(_sim->openSession(QStringLiteral("FAM"), QHostAddress(QStringLiteral("127.0.0.2"))));
    QCOMPARE(httpPost(*_network, url(QStringLiteral("/login")),
                      form(QStringLiteral("FAM"), QStringLiteral("FAM")))
                 .status,
             302);
    QCOMPARE(_sim->sessions().size(), 2);
    // A third device is one too many.
    QVERIFY(_sim->openSession(QStringLiteral("FAM"), QHostAddress(QStringLiteral("127.0.0.3"))));
    _sim->endSessionAt(QHostAddress::LocalHost);
    QVERIFY(httpPost(*_network, url(QStringLiteral("/login")),
                     form(QStringLiteral("FAM"), QStringLiteral("FAM")))
                .body.contains("no more sessions are allowed for user FAM"));
}

QTEST_GUILESS_MAIN(TestSimWeb)
#include "tst_sim_web.moc"

void TestSimWeb::idleSessionEndsAtTheIdleTimeout() {
    _sim->setIdleTimeout(std::chrono::seconds(300));
    QSignalSpy ended(_sim.get(), &HotspotSim::sessionEnded);
    QVERIFY(_sim->openSession(QStringLiteral("VXKQTP")));
    QVERIFY(_sim->openSession(QStringLiteral("rindra"), QHostAddress(QStringLiteral("127.0.0.2"))));
    _sim->advance(std::chrono::seconds(299));
    QVERIFY(_sim->addTraffic(QStringLiteral("rindra"), 10, 100)); // traffic makes it not idle
    _sim->advance(std::chrono::seconds(1));
    QVERIFY(!_sim->hasSession(QStringLiteral("VXKQTP")));
    QVERIFY(_sim->hasSession(QStringLiteral("rindra")));
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.first().at(1).toString(), QStringLiteral("idle timeout"));
    // The voucher still has its time: it logs in again.
    QVERIFY(_sim->openSession(QStringLiteral("VXKQTP")));
    QCOMPARE(_sim->session(QStringLiteral("VXKQTP"))->uptimeSeconds, 0);
    QCOMPARE(*_sim->sessionTimeLeft(*_sim->session(QStringLiteral("VXKQTP"))), 86400 - 300);
}

void TestSimWeb::sessionEndedFromOutside() {
    QSignalSpy ended(_sim.get(), &HotspotSim::sessionEnded);
    QVERIFY(_sim->openSession(QStringLiteral("VXKQTP")));
    QVERIFY(_sim->openSession(QStringLiteral("rindra"), QHostAddress(QStringLiteral("127.0.0.2"))));
    const QUrl endUrl = url(QStringLiteral("/sim/end-session?user=VXKQTP"));
    QCOMPARE(httpPost(*_network, endUrl, {}).status, 200);
    QVERIFY(!_sim->hasSession(QStringLiteral("VXKQTP")));
    QVERIFY(_sim->hasSession(QStringLiteral("rindra")));
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.first().at(1).toString(), QStringLiteral("admin reset"));
    // No such session: nothing ends, and the answer says so.
    QCOMPARE(httpPost(*_network, endUrl, {}).status, 404);
    // Only a POST ends anything: a link followed by mistake does not.
    QVERIFY(_sim->openSession(QStringLiteral("VXKQTP")));
    QCOMPARE(httpGet(*_network, endUrl).status, 404);
    QVERIFY(_sim->hasSession(QStringLiteral("VXKQTP")));
    // Without a user, every session ends.
    QCOMPARE(httpPost(*_network, url(QStringLiteral("/sim/end-session")), {}).status, 200);
    QVERIFY(_sim->sessions().isEmpty());
}
