// The simulator's RouterOS API side, spoken to with a raw client: login in both modes,
// the print commands and their filters, traps, and the faults tests ask for.
#include "hotspot_sim.h"
#include "routeros_format.h"
#include "sim_test_client.h"
#include "wine.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using Fault = HotspotSim::ApiFault;
using FaultAt = HotspotSim::ApiFaultAt;

Q_DECLARE_METATYPE(HotspotSim::ApiFault)
Q_DECLARE_METATYPE(HotspotSim::ApiFaultAt)

namespace {

const QString apiUser = QStringLiteral("vorla_wifi");
const QString apiPassword = QStringLiteral("test-api-pw");

QStringList command(const QString& word, const QStringList& more = {}) {
    return QStringList{word} + more;
}

} // namespace

// Qt Test calls init() and cleanup() around each data row, so every row starts with a fresh
// simulator, one voucher, one member and an unconnected client, and can set faults or open
// sessions without a trace in the next. The simulator and the clients share one thread; the
// answers come while a client waits with the event loop running.
class TestSimApi : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void plainLogin_data();
    void plainLogin();
    void legacyChallengeLogin();
    void commandBeforeLogin();
    void printCommands_data();
    void printCommands();
    void webSessionShowsInActiveRows();
    void proplistAndQueries();
    void adminRemovesASession();
    void emptyReply_data();
    void emptyReply();
    void tagIsEchoed();
    void unknownCommand_data();
    void unknownCommand();
    void faults_data();
    void faults();
    void hugeWordFromClientClosesConnection();
    void drippedReplyArrivesWhole();
    void repliesWithoutEnd_data();
    void repliesWithoutEnd();
    void resetInMidRow();
    void refusedPortOpensAgain();

private:
    // Connects the shared client and returns it, still owned by _client, or null on failure. The
    // callers check it themselves, since a QVERIFY in a helper leaves only the helper.
    ApiTestClient* connected();

    std::unique_ptr<HotspotSim> _sim;
    std::unique_ptr<ApiTestClient> _client;
};

void TestSimApi::init() {
    // Everything is set up before listenApi(), so no client meets a half-filled simulator.
    _sim = std::make_unique<HotspotSim>();
    _sim->setApiAccount(apiUser, apiPassword);
    _sim->setIdentity(QStringLiteral("Vorla-Zone"));
    _sim->addProfile({QStringLiteral("ticket-2h"), QStringLiteral("2M/4M")});
    HotspotSim::User voucher =
        HotspotSim::User::voucher(QStringLiteral("VXKQTP"), QStringLiteral("ticket-2h"));
    // 7990 seconds, which the API prints as 2h13m10s.
    voucher.limitUptimeSeconds = 2 * 3600 + 13 * 60 + 10;
    voucher.limitBytesTotal = 1073741824;
    // The two users carry dates in two comment styles, and both must come back unchanged.
    voucher.comment = QStringLiteral("jan/15/2024 10:30:00");
    _sim->addUser(voucher);
    // No uptime limit: this user's sessions have no session-time-left, which the query tests use
    // to tell the two users apart.
    HotspotSim::User member{QStringLiteral("rindra"),
                            QStringLiteral("pw"),
                            QStringLiteral("default"),
                            std::nullopt,
                            std::nullopt,
                            QStringLiteral("2024-01-15 10:30:00")};
    _sim->addUser(member);
    QVERIFY(_sim->listenApi());
    _client = std::make_unique<ApiTestClient>();
}

void TestSimApi::cleanup() {
    // The client goes first, while the server it is connected to still exists.
    _client.reset();
    _sim.reset();
}

ApiTestClient* TestSimApi::connected() {
    return _client->connectTo(_sim->apiPort()) ? _client.get() : nullptr;
}

void TestSimApi::plainLogin_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("right") << apiUser << apiPassword << true;
    QTest::newRow("wrong password") << apiUser << QStringLiteral("nope") << false;
    // The sentence then holds =password= with nothing after it, and is refused like a wrong one.
    QTest::newRow("empty password") << apiUser << QString() << false;
    QTest::newRow("wrong user") << QStringLiteral("admin") << apiPassword << false;
}

void TestSimApi::plainLogin() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    ApiTestClient* client = connected();
    QVERIFY(client);
    client->send({QStringLiteral("/login"), QStringLiteral("=name=") + user,
                  QStringLiteral("=password=") + password});
    const QList<QStringList> reply = client->readReply();
    if (accepted) {
        QCOMPARE(reply, (QList<QStringList>{{QStringLiteral("!done")}}));
    } else {
        // A refusal is a trap followed by !done, with the same text for a wrong name and a wrong
        // password. The extra parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        QCOMPARE(reply,
                 (QList<QStringList>{{QStringLiteral("!trap"),
                                      QStringLiteral("=message=invalid user name or password (6)")},
                                     {QStringLiteral("!done")}}));
    }
    // The record keeps the sentence without the password.
    const QStringList recorded = _sim->apiSentences().last();
    // The password is the last word sent, so the masked word must be last in the record, for
    // refused logins too.
    QCOMPARE(recorded.last(), QStringLiteral("=password=<masked>"));
    QCOMPARE(_sim->apiConnectionCount(), 1);
}

// Login in two steps: the first /login is answered with a challenge, the second sends a digest
// made from it. The loop runs the exchange with the right and with a wrong password, each on its
// own connection.
void TestSimApi::legacyChallengeLogin() {
    _sim->setLegacyApiLogin(true);
    for (const bool right : {true, false}) {
        ApiTestClient client;
        QVERIFY(client.connectTo(_sim->apiPort()));
        // In legacy mode even the right plain password brings only a challenge.
        client.send({QStringLiteral("/login"), QStringLiteral("=name=") + apiUser,
                     QStringLiteral("=password=") + apiPassword});
        const QList<QStringList> challenge = client.readReply();
        QCOMPARE(challenge.size(), 1);
        QCOMPARE(challenge.first().first(), QStringLiteral("!done"));
        const QString ret = wordValue(challenge.first(), QStringLiteral("ret")).value_or(QString());
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(ret).hasMatch());

        const QString password = right ? apiPassword : QStringLiteral("nope");
        // MD5 runs over one zero byte, the password and the decoded challenge, not its hex text: 1
        // + 11 + 16 = 28 bytes for the right password. The zero byte is built by count, as a
        // string literal would end at it.
        const QByteArray digest = QCryptographicHash::hash(QByteArray(1, '\0') + password.toUtf8() +
                                                               QByteArray::fromHex(ret.toLatin1()),
                                                           QCryptographicHash::Md5);
        // The response is 00 and the 32 hex digits of the digest, 34 characters.
        client.send({QStringLiteral("/login"), QStringLiteral("=name=") + apiUser,
                     QStringLiteral("=response=00") + QString::fromLatin1(digest.toHex())});
        const QList<QStringList> reply = client.readReply();
        QCOMPARE(reply.first().first(), right ? QStringLiteral("!done") : QStringLiteral("!trap"));
        // A command after the attempt shows whether the connection really counts as logged in.
        client.send(command(QStringLiteral("/system/identity/print")));
        const QList<QStringList> identity = client.readReply();
        QCOMPARE(identity.first().first(), right ? QStringLiteral("!re") : QStringLiteral("!trap"));
    }
    // A response without a challenge before it is refused.
    ApiTestClient client;
    QVERIFY(client.connectTo(_sim->apiPort()));
    client.send({QStringLiteral("/login"), QStringLiteral("=name=") + apiUser,
                 QStringLiteral("=response=00") + QString(32, QLatin1Char('0'))});
    QCOMPARE(client.readReply().first().first(), QStringLiteral("!trap"));
}

void TestSimApi::commandBeforeLogin() {
    ApiTestClient* client = connected();
    QVERIFY(client);
    // A valid command, so the missing login is the only reason for the trap.
    client->send(command(QStringLiteral("/ip/hotspot/user/print")));
    const QList<QStringList> reply = client->readReply();
    QCOMPARE(reply.first(),
             (QStringList{QStringLiteral("!trap"), QStringLiteral("=message=not logged in")}));
}

// The column "rows" counts the !re sentences without the closing !done.
void TestSimApi::printCommands_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("query");
    QTest::addColumn<QStringList>("expected"); // words the first row must hold
    QTest::addColumn<int>("rows");
    QTest::newRow("active") << QStringLiteral("/ip/hotspot/active/print") << QStringList()
                            << QStringList{QStringLiteral("=user=VXKQTP"),
                                           QStringLiteral("=address=127.0.0.1"),
                                           QStringLiteral("=mac-address=02:00:7F:00:00:01"),
                                           QStringLiteral("=login-by=http-chap"),
                                           QStringLiteral("=uptime=15m"),
                                           QStringLiteral("=session-time-left=1h58m10s"),
                                           QStringLiteral("=idle-time=0s"),
                                           QStringLiteral("=bytes-in=102400"),
                                           QStringLiteral("=bytes-out=2048")}
                            << 1;
    QTest::newRow("user, mikhmon comment")
        << QStringLiteral("/ip/hotspot/user/print") << QStringList{QStringLiteral("?name=VXKQTP")}
        << QStringList{QStringLiteral("=name=VXKQTP"), QStringLiteral("=profile=ticket-2h"),
                       QStringLiteral("=limit-uptime=2h13m10s"),
                       QStringLiteral("=limit-bytes-total=1073741824"),
                       QStringLiteral("=comment=jan/15/2024 10:30:00")}
        << 1;
    QTest::newRow("user, iso comment")
        << QStringLiteral("/ip/hotspot/user/print") << QStringList{QStringLiteral("?name=rindra")}
        << QStringList{QStringLiteral("=name=rindra"), QStringLiteral("=profile=default"),
                       QStringLiteral("=comment=2024-01-15 10:30:00")}
        << 1;
    QTest::newRow("all users") << QStringLiteral("/ip/hotspot/user/print") << QStringList()
                               << QStringList{QStringLiteral("=name=VXKQTP")} << 2;
    QTest::newRow("profile") << QStringLiteral("/ip/hotspot/user/profile/print")
                             << QStringList{QStringLiteral("?name=ticket-2h")}
                             << QStringList{QStringLiteral("=name=ticket-2h"),
                                            QStringLiteral("=rate-limit=2M/4M")}
                             << 1;
    // init() never calls addProfile() for this one, yet it must have a row.
    QTest::newRow("default profile") << QStringLiteral("/ip/hotspot/user/profile/print")
                                     << QStringList{QStringLiteral("?name=default")}
                                     << QStringList{QStringLiteral("=name=default")} << 1;
    QTest::newRow("identity") << QStringLiteral("/system/identity/print") << QStringList()
                              << QStringList{QStringLiteral("=name=Vorla-Zone")} << 1;
}

void TestSimApi::printCommands() {
    QFETCH(QString, word);
    QFETCH(QStringList, query);
    QFETCH(QStringList, expected);
    QFETCH(int, rows);
    // Session first, then time, then traffic: the clock must move while the session is open for
    // its uptime to be 15m. All rows share this set-up, though only the active one checks it.
    QVERIFY(_sim->openSession(QStringLiteral("VXKQTP")));
    _sim->advance(std::chrono::minutes(15));
    QVERIFY(_sim->addTraffic(QStringLiteral("VXKQTP"), 102400, 2048));
    ApiTestClient* client = connected();
    QVERIFY(client && client->login(apiUser, apiPassword));
    client->send(command(word, query));
    const QList<QStringList> reply = client->readReply();
    QCOMPARE(reply.size(), rows + 1);
    QCOMPARE(reply.last(), QStringList{QStringLiteral("!done")});
    const QStringList& first = reply.first();
    QCOMPARE(first.first(), QStringLiteral("!re"));
    // Only presence is checked, so a row may hold more words, such as its id, in any order.
    for (const QString& expectedWord : expected)
        QVERIFY2(first.contains(expectedWord), qPrintable(expectedWord + " in " + first.join(' ')));
    // The password of a hotspot user is never handed out.
    for (const QStringList& sentence : reply)
        QVERIFY(!wordValue(sentence, QStringLiteral("password")));
}

void TestSimApi::webSessionShowsInActiveRows() {
    // Without CHAP the form may carry the password as it is, and the session is listed as http-pap
    // instead of http-chap.
    _sim->setChapEnabled(false);
    QVERIFY(_sim->listenHttp());
    QNetworkAccessManager network;
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("username"), QStringLiteral("rindra"));
    form.addQueryItem(QStringLiteral("password"), QStringLiteral("pw"));
    const HttpReply login =
        httpPost(network, QUrl(QStringLiteral("http://127.0.0.1:%1/login").arg(_sim->httpPort())),
                 form.query(QUrl::FullyEncoded).toUtf8());
    QCOMPARE(login.status, 302);

    ApiTestClient* client = connected();
    QVERIFY(client && client->login(apiUser, apiPassword));
    // Four properties are asked for and three come back: one that is absent is left out, not sent
    // empty.
    client->send(command(QStringLiteral("/ip/hotspot/active/print"),
                         {QStringLiteral(".proplist=user,address,login-by,session-time-left"),
                          QStringLiteral("?address=127.0.0.1")}));
    const QList<QStringList> reply = client->readReply();
    QCOMPARE(reply.size(), 2);
    // A user without an uptime limit has no time left at all.
    QCOMPARE(reply.first(), (QStringList{QStringLiteral("!re"), QStringLiteral("=user=rindra"),
                                         QStringLiteral("=address=127.0.0.1"),
                                         QStringLiteral("=login-by=http-pap")}));
}

void TestSimApi::adminRemovesASession() {
    QVERIFY(_sim->openSession(QStringLiteral("VXKQTP")));
    // A second session stands by to show that a removal touches only the one named.
    QVERIFY(_sim->openSession(QStringLiteral("rindra"), QHostAddress(QStringLiteral("127.0.0.2"))));
    // The id is taken while the session lives, since the removal needs it and ends the session.
    const QString id = _sim->session(QStringLiteral("VXKQTP"))->id;
    QSignalSpy ended(_sim.get(), &HotspotSim::sessionEnded);
    ApiTestClient* client = connected();
    QVERIFY(client && client->login(apiUser, apiPassword));
    const QStringList noSuchItem{QStringLiteral("!trap"), QStringLiteral("=message=no such item")};
    // An unknown id and a missing id get the same trap, and neither ends a session.
    client->send(
        command(QStringLiteral("/ip/hotspot/active/remove"), {QStringLiteral("=.id=*FF")}));
    QCOMPARE(client->readReply().first(), noSuchItem);
    client->send(command(QStringLiteral("/ip/hotspot/active/remove")));
    QCOMPARE(client->readReply().first(), noSuchItem);
    QCOMPARE(ended.count(), 0);

    client->send(
        command(QStringLiteral("/ip/hotspot/active/remove"), {QStringLiteral("=.id=") + id}));
    QCOMPARE(client->readReply(), (QList<QStringList>{{QStringLiteral("!done")}}));
    QVERIFY(!_sim->hasSession(QStringLiteral("VXKQTP")));
    QVERIFY(_sim->hasSession(QStringLiteral("rindra")));
    // Exactly one session ended, and the signal's second argument gives the reason.
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.first().at(1).toString(), QStringLiteral("admin reset"));
}

void TestSimApi::proplistAndQueries() {
    QVERIFY(_sim->openSession(QStringLiteral("VXKQTP"), QHostAddress(QStringLiteral("127.0.0.2"))));
    QVERIFY(_sim->openSession(QStringLiteral("rindra"), QHostAddress(QStringLiteral("127.0.0.3"))));
    ApiTestClient* client = connected();
    QVERIFY(client && client->login(apiUser, apiPassword));
    // Sends one sentence and returns its rows without the closing !done. The whole reply is read
    // each time, so nothing is left over for the next call.
    const auto rowsOf = [client](const QStringList& words) {
        client->send(words);
        QList<QStringList> reply = client->readReply();
        reply.removeLast();
        return reply;
    };
    const QString active = QStringLiteral("/ip/hotspot/active/print");
    // Both spellings of the property list.
    QCOMPARE(
        rowsOf({active, QStringLiteral("=.proplist=user,uptime"), QStringLiteral("?user=rindra")}),
        (QList<QStringList>{{QStringLiteral("!re"), QStringLiteral("=user=rindra"),
                             QStringLiteral("=uptime=0s")}}));
    // The query ?=address= means the same as ?address=.
    QCOMPARE(
        rowsOf({active, QStringLiteral(".proplist=user"), QStringLiteral("?=address=127.0.0.2")}),
        (QList<QStringList>{{QStringLiteral("!re"), QStringLiteral("=user=VXKQTP")}}));
    // Presence and absence; all queries must hold.
    QCOMPARE(
        rowsOf({active, QStringLiteral(".proplist=user"), QStringLiteral("?session-time-left")})
            .size(),
        1);
    // Only the voucher has an uptime limit, so the query for presence finds VXKQTP and the one for
    // absence rindra.
    QCOMPARE(
        rowsOf({active, QStringLiteral(".proplist=user"), QStringLiteral("?-session-time-left")})
            .first()
            .at(1),
        QStringLiteral("=user=rindra"));
    // Each condition matches one of the two sessions, but no session matches both.
    QVERIFY(rowsOf({active, QStringLiteral("?user=rindra"), QStringLiteral("?address=127.0.0.2")})
                .isEmpty());
    // Without a property list every property comes, the row id first.
    QVERIFY(rowsOf({active}).first().at(1).startsWith(QLatin1String("=.id=*")));
    // Case matters, as on the router.
    QVERIFY(rowsOf({QStringLiteral("/ip/hotspot/user/print"), QStringLiteral("?name=RINDRA")})
                .isEmpty());
}

void TestSimApi::emptyReply_data() {
    QTest::addColumn<bool>("emptyStyle");
    QTest::addColumn<QList<QStringList>>("reply");
    // Both replies end with !done, so readReply() stops at the right place in either style.
    QTest::newRow("before 7.18") << false << QList<QStringList>{{QStringLiteral("!done")}};
    QTest::newRow("since 7.18") << true
                                << QList<QStringList>{{QStringLiteral("!empty")},
                                                      {QStringLiteral("!done")}};
}

void TestSimApi::emptyReply() {
    QFETCH(bool, emptyStyle);
    QFETCH(QList<QStringList>, reply);
    _sim->setEmptyReplyStyle(emptyStyle);
    ApiTestClient* client = connected();
    QVERIFY(client && client->login(apiUser, apiPassword));
    client->send(
        command(QStringLiteral("/ip/hotspot/active/print"), {QStringLiteral("?user=nobody")}));
    QCOMPARE(client->readReply(), reply);
}

void TestSimApi::tagIsEchoed() {
    QVERIFY(_sim->openSession(QStringLiteral("VXKQTP")));
    ApiTestClient* client = connected();
    QVERIFY(client);
    // login() accepts only a bare !done, so a tagged login has to be sent by hand.
    client->send({QStringLiteral("/login"), QStringLiteral("=name=") + apiUser,
                  QStringLiteral("=password=") + apiPassword, QStringLiteral(".tag=a1")});
    QCOMPARE(client->readReply(),
             (QList<QStringList>{{QStringLiteral("!done"), QStringLiteral(".tag=a1")}}));
    // The tag stands in the middle here but is the last word of each answer sentence, rows
    // included.
    client->send({QStringLiteral("/ip/hotspot/active/print"), QStringLiteral(".tag=7"),
                  QStringLiteral(".proplist=user")});
    QCOMPARE(client->readReply(),
             (QList<QStringList>{
                 {QStringLiteral("!re"), QStringLiteral("=user=VXKQTP"), QStringLiteral(".tag=7")},
                 {QStringLiteral("!done"), QStringLiteral(".tag=7")}}));
}

// The message names the first part of the path that is not known: foo in /ip/hotspot/foo/print,
// but remove in /ip/hotspot/user/remove, where the menu exists. A menu without a command names its
// own last part.
void TestSimApi::unknownCommand_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown menu") << QStringLiteral("/ip/hotspot/foo/print")
                                  << QStringLiteral("no such command or directory (foo)");
    QTest::newRow("unknown command") << QStringLiteral("/ip/hotspot/user/remove")
                                     << QStringLiteral("no such command or directory (remove)");
    QTest::newRow("top level") << QStringLiteral("/interface/print")
                               << QStringLiteral("no such command or directory (interface)");
    QTest::newRow("menu alone") << QStringLiteral("/system/identity")
                                << QStringLiteral("no such command or directory (identity)");
}

void TestSimApi::unknownCommand() {
    QFETCH(QString, word);
    QFETCH(QString, message);
    ApiTestClient* client = connected();
    QVERIFY(client && client->login(apiUser, apiPassword));
    // The tag must come back on the trap as well as on the !done after it.
    client->send(command(word, {QStringLiteral(".tag=3")}));
    QCOMPARE(client->readReply(),
             (QList<QStringList>{{QStringLiteral("!trap"), QStringLiteral("=message=") + message,
                                  QStringLiteral(".tag=3")},
                                 {QStringLiteral("!done"), QStringLiteral(".tag=3")}}));
    // The connection serves on.
    client->send(command(QStringLiteral("/system/identity/print")));
    // One row and !done: an error ends the command, not the login.
    QCOMPARE(client->readReply().size(), 2);
}

// Each row gives the exact bytes that reach the client before the reply stops, and whether the
// connection is then closed. Faults at a command leave the login before them working.
void TestSimApi::faults_data() {
    QTest::addColumn<HotspotSim::ApiFault>("fault");
    QTest::addColumn<HotspotSim::ApiFaultAt>("at");
    QTest::addColumn<QByteArray>("bytes"); // after the login when the fault is at a command
    QTest::addColumn<bool>("closes");
    // Encoded as the print with .proplist=user sends it, so a fault in the rows shows one whole
    // row before the break.
    const QByteArray firstRow =
        RouterosWords::encodeSentence({QStringLiteral("!re"), QStringLiteral("=user=VXKQTP")});
    QTest::newRow("silent") << Fault::Silent << FaultAt::LoginReply << QByteArray() << false;
    // One word without the zero byte that would end the sentence.
    QTest::newRow("close in login reply") << Fault::CloseMidReply << FaultAt::LoginReply
                                          << RouterosWords::encodeWord("!done") << true;
    // The length byte promises five bytes and two come; the ! ends the hex escape, as it is no hex
    // digit.
    QTest::newRow("half word in login reply")
        << Fault::HalfWord << FaultAt::LoginReply << QByteArray("\x05!d") << false;
    // In RouterOS coding EF FF FF FF is a four-byte length of 0x0FFFFFFF, about 256 MiB, and five
    // bytes follow.
    QTest::newRow("huge word in login reply")
        << Fault::HugeWord << FaultAt::LoginReply << QByteArray("\xEF\xFF\xFF\xFF!done") << false;
    QTest::newRow("silent command")
        << Fault::Silent << FaultAt::CommandReply << QByteArray() << false;
    QTest::newRow("close mid rows")
        << Fault::CloseMidReply << FaultAt::CommandReply << firstRow << true;
    // The second row breaks off after one of its first word's three bytes.
    QTest::newRow("half word in rows")
        << Fault::HalfWord << FaultAt::CommandReply << firstRow + QByteArray("\x03!") << false;
    QTest::newRow("huge word in rows") << Fault::HugeWord << FaultAt::CommandReply
                                       << firstRow + QByteArray("\xEF\xFF\xFF\xFF!re") << false;
}

void TestSimApi::faults() {
    QFETCH(HotspotSim::ApiFault, fault);
    QFETCH(HotspotSim::ApiFaultAt, at);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, closes);
    // Two sessions, so that there is a second row for a fault to break.
    QVERIFY(_sim->openSession(QStringLiteral("VXKQTP"), QHostAddress(QStringLiteral("127.0.0.2"))));
    QVERIFY(_sim->openSession(QStringLiteral("rindra"), QHostAddress(QStringLiteral("127.0.0.3"))));
    // Set before the connection, so that it can strike the login reply.
    _sim->setApiFault(fault, at);
    ApiTestClient* client = connected();
    QVERIFY(client);
    if (at == FaultAt::CommandReply) {
        QVERIFY(client->login(apiUser, apiPassword));
        client->send(command(QStringLiteral("/ip/hotspot/active/print"),
                             {QStringLiteral(".proplist=user")}));
    } else {
        client->send({QStringLiteral("/login"), QStringLiteral("=name=") + apiUser,
                      QStringLiteral("=password=") + apiPassword});
    }
    // Taken from the socket, since the sentence reader would hide half a word. login() has already
    // taken its own reply, so only the bytes of the print remain.
    QCOMPARE(client->rawAfter(200), bytes);
    // A close may take up to 3 seconds; staying open costs the whole wait, so 100 ms must do.
    QCOMPARE(client->waitClosed(closes ? 3000 : 100), closes);
    // A silent or stopped connection stays silent whatever comes next.
    if (!closes) {
        client->send(command(QStringLiteral("/system/identity/print")));
        QCOMPARE(client->rawAfter(100), QByteArray());
    }
}

void TestSimApi::hugeWordFromClientClosesConnection() {
    ApiTestClient* client = connected();
    QVERIFY(client);
    // Only 1000 bytes follow the huge length, so the server has to close on the length alone and
    // not wait for the word to fill up.
    client->sendRaw(QByteArray("\xEF\xFF\xFF\xFF", 4) + QByteArray(1000, 'x'));
    QVERIFY(client->waitClosed());
    // The server serves the next connection as usual.
    ApiTestClient next;
    QVERIFY(next.connectTo(_sim->apiPort()));
    QVERIFY(next.login(apiUser, apiPassword));
}

// The whole reply, one byte per interval: read slowly, it is the ordinary reply.
void TestSimApi::drippedReplyArrivesWhole() {
    // The login reply is not slowed; only the command's reply drips.
    _sim->setApiFault(Fault::Drip, FaultAt::CommandReply);
    _sim->setApiDripInterval(std::chrono::milliseconds(2));
    ApiTestClient* client = connected();
    QVERIFY(client && client->login(apiUser, apiPassword));
    const QList<QStringList> reply{{QStringLiteral("!re"), QStringLiteral("=name=Vorla-Zone")},
                                   {QStringLiteral("!done")}};
    // The two sentences encode to 22 and 7 bytes, lengths and end bytes included: 29 bytes with 28
    // gaps of 2 ms, at least 56 ms.
    qsizetype bytes = 0;
    for (const QStringList& sentence : reply)
        bytes += RouterosWords::encodeSentence(sentence).size();
    QElapsedTimer timer;
    timer.start();
    client->send(command(QStringLiteral("/system/identity/print")));
    QCOMPARE(client->readReply(5000), reply);
    QVERIFY(timer.elapsed() >= 2 * (bytes - 1)); // never faster than one byte per interval
}

void TestSimApi::repliesWithoutEnd_data() {
    QTest::addColumn<HotspotSim::ApiFault>("fault");
    QTest::newRow("rows") << Fault::EndlessRows;
    QTest::newRow("one row") << Fault::EndlessSentence;
}
void TestSimApi::repliesWithoutEnd() {
    QFETCH(HotspotSim::ApiFault, fault);
    if (runningUnderWine())
        QSKIP("under wine a stream without end over loopback starves the event loop");
    _sim->setApiFault(fault, FaultAt::CommandReply);
    ApiTestClient* client = connected();
    QVERIFY(client && client->login(apiUser, apiPassword));
    // readReply() cannot be used for this: with endless rows it would neither meet a !done nor
    // time out.
    client->send(command(QStringLiteral("/ip/hotspot/active/print")));
    // Far more than any reply, and still no end: rows keep coming, or the one row's words.
    qsizetype received = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            // Takes the bytes out of the socket at each turn, so they are counted once and do not
            // pile up.
            received += client->rawAfter(0).size();
            return received > 2 * 1024 * 1024;
        },
        10000));
    QVERIFY(client->isOpen());
}

void TestSimApi::resetInMidRow() {
    if (runningUnderWine())
        QSKIP("wine does not pass a peer's reset on as Windows does");
    _sim->setApiFault(Fault::ResetMidRow, FaultAt::CommandReply);
    ApiTestClient* client = connected();
    QVERIFY(client && client->login(apiUser, apiPassword));
    client->send(command(QStringLiteral("/ip/hotspot/active/print")));
    QVERIFY(client->waitClosed());
    // read() hands out a row only once its end byte has come; a half row stays in the reader.
    QVERIFY(!client->read(100)); // no whole sentence came
}

// A router whose API service is off refuses, until it is on again on the same port, while
// the pages go on by themselves.
void TestSimApi::refusedPortOpensAgain() {
    // Noted before the refusal, to compare with the port after it.
    const quint16 port = _sim->apiPort();
    _sim->setApiRefused(true);
    // A socket of its own, so that _client is still unused for the connection that must work.
    // waitForConnected() does not run the event loop, so the simulator cannot act during the wait.
    QTcpSocket refused;
    refused.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(!refused.waitForConnected(3000));
    // The error code tells a refusal from a mere time-out.
    QCOMPARE(refused.error(), QAbstractSocket::ConnectionRefusedError);
    _sim->setApiRefused(false);
    QCOMPARE(_sim->apiPort(), port);
    ApiTestClient* client = connected();
    QVERIFY(client && client->login(apiUser, apiPassword));
}

// A QCoreApplication is enough: sockets and timers need its event loop, and nothing here needs a
// display.
QTEST_GUILESS_MAIN(TestSimApi)
#include "tst_sim_api.moc"
