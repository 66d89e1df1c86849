/*
 * Checks how a hotspot status page becomes a HotspotStatus, first from page text alone, then over
 * HTTP on loopback. The parse table goes straight to the static _parse. The fetch tests start a
 * local server, give its address to a parser and wait for the coroutine in an event loop, so that
 * network events are handled meanwhile. Two failure values are told apart: failure() when the
 * gateway answers with a redirect, unreachable() when no usable answer arrives or a cap is broken.
 * The captured log shows which cause ended a fetch, since the value alone does not.
 */
#include "data/sources/hotspot_status_parser.h"

#include "log_capture.h"
#include "page_server.h"
#include "wine.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <cmath>
#include <memory>

using namespace std::chrono_literals;

namespace {
// Negative, so that it differs from a real zero: an uptime of "0s" must come out as 0, not as
// absent.
constexpr qint64 kAbsent = -1;

// A part below one second is cut off, not rounded.
qint64 seconds(const std::optional<Duration>& d) {
    return d ? std::chrono::duration_cast<std::chrono::seconds>(*d).count() : kAbsent;
}
qint64 count(const std::optional<qint64>& n) {
    return n.value_or(kAbsent);
}
// A null QString stands for an absent user name in the tables.
QString name(const std::optional<QString>& user) {
    return user.value_or(QString());
}

// The page expected as 3723 s, 3420 s, 1572864 and 307200 bytes for alice. It is pure ASCII, so
// the charset used to decode it makes no difference, and it is far shorter than the 4096 bytes to
// which bodyCap pads it.
const QByteArray kConnectedPage =
    R"(<html><body><table><tr><td>Utilisateur</td><td>alice</td></tr>
<tr><td id="upt1">1h2m3s</td></tr><tr><td id="stl">57m</td></tr>
<tr><td>1.5 MiB / 300 KiB</td></tr></table></body></html>)";
} // namespace

class HotspotStatusParserTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a slot once for each row that the slot of the same name with "_data" has added.
    void parse_data();
    void parse();
    void parseLogsFiguresButNotTheUserName();

    void fetchReadsTheStatusPage();
    void answerHeadInAnyFormAndPieces_data();
    void answerHeadInAnyFormAndPieces();
    void fetchDecodesByCharset_data();
    void fetchDecodesByCharset();
    void redirectIsAFailureAndNotFollowed();
    void transportFailuresGiveTheFailureValue_data();
    void transportFailuresGiveTheFailureValue();
    void bodyCap_data();
    void bodyCap();
    void endlessAnswerIsStoppedAtItsCap_data();
    void endlessAnswerIsStoppedAtItsCap();

private:
    // Shared by the fetch tests. The parsers hold a pointer to it, and as a member it outlives
    // those built inside a test.
    QNetworkAccessManager _http;
};

// In these rows a duration or a counter makes the page "connected"; a user name alone does not.
// Durations are in seconds and counters in bytes, with the received count first.
void HotspotStatusParserTest::parse_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<qint64>("uptime");
    QTest::addColumn<qint64>("timeLeft");
    QTest::addColumn<qint64>("bytesIn");
    QTest::addColumn<qint64>("bytesOut");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("connected");

    // Must stay a null string, not an empty one: parse() uses isNull() to tell whether a name is
    // expected.
    const QString none;
    QTest::newRow("element ids") << R"(<td id="upt1">1h2m3s</td><td id="stl" class="x">57m</td>)"
                                 << 3723LL << 3420LL << kAbsent << kAbsent << none << true;
    // Once the upt1 element is found, loose durations are not used to fill the gap: 30m could be
    // anything on the page.
    QTest::newRow("upt1 without stl: no fallback for the time left")
        << R"(<span id="upt1">5m</span><p>30m</p><p>2h</p>)" << 300LL << kAbsent << kAbsent
        << kAbsent << none << true;
    // Without element ids the order decides: the first duration is the uptime, the second the time
    // left.
    QTest::newRow("loose durations") << "<p>Temps: 1h 5m</p><p>Reste: 30m</p>" << 3900LL << 1800LL
                                     << kAbsent << kAbsent << none << true;
    QTest::newRow("one loose duration")
        << "<p>1h 5m</p>" << 3900LL << kAbsent << kAbsent << kAbsent << none << true;
    // 1w2d is 9 days, 777600 s; 6d23h59m is one minute short of a week, 604740 s. The third
    // duration has no slot and is ignored.
    QTest::newRow("loose days and weeks") << "<p>1w2d</p><p>6d23h59m</p><p>3h</p>" << 777600LL
                                          << 604740LL << kAbsent << kAbsent << none << true;
    // The counters stand first here, yet their numbers must not be taken for durations. Fractions
    // of a byte are rounded to the nearest, hence llround in the expected values.
    QTest::newRow("router page: counters before times")
        << "<tr><td>63.7 MiB / 892.8 MiB</td></tr><tr><td>2h7m14s / 21h52m46s</td></tr>" << 7634LL
        << 78766LL << qint64(std::llround(63.7 * 1024 * 1024))
        << qint64(std::llround(892.8 * 1024 * 1024)) << none << true;
    // If zero were treated as "nothing found", the 1h would slide into the uptime and the time
    // left would be lost.
    QTest::newRow("zero uptime right after login keeps its slot")
        << "<td>0s</td><td>1h</td>" << 0LL << 3600LL << kAbsent << kAbsent << none << true;
    QTest::newRow("units as words")
        << "<p>Reste 45 min</p>" << 2700LL << kAbsent << kAbsent << kAbsent << none << true;
    QTest::newRow("units as words, two durations")
        << "<p>Connecté depuis 1 h 5 min</p><p>reste 2 heures 30 minutes 10 sec</p>" << 3900LL
        << 9010LL << kAbsent << kAbsent << none << true;
    QTest::newRow("units as words, any case")
        << "<p>3 Hours 2 MINS</p><p>10 Secondes</p>" << 10920LL << 10LL << kAbsent << kAbsent
        << none << true;
    // These words start with m, s or h, so a pattern that stopped at the first letter would read
    // "3 Mo" as three minutes.
    QTest::newRow("other words are not units")
        << "<p>3 Mo, 5 mois, 2 mètres, 4 semaines, 8 hommes</p>" << kAbsent << kAbsent << kAbsent
        << kAbsent << none << false;
    // "1d" inside the colour and "3s" inside 0.3s look like durations. Were either taken, 2h and
    // 1h would move out of their slots.
    QTest::newRow("a colour or a CSS time is no duration")
        << "<style>a{color:#1d2733;transition:0.3s}</style><td>2h</td><td>1h</td>" << 7200LL
        << 3600LL << kAbsent << kAbsent << none << true;
    QTest::newRow("spaces between digits and unit")
        << "<p>1 h 30 m</p><p>2 s</p>" << 5400LL << 2LL << kAbsent << kAbsent << none << true;
    QTest::newRow("binary units") << "<p>1.5 MiB / 300 KiB</p>" << kAbsent << kAbsent << 1572864LL
                                  << 307200LL << none << true;
    // Units without the "i" count in thousands: 10 kb is 10000 and 2 gb is 2000000000, where KiB
    // and GiB would use 1024.
    QTest::newRow("decimal units, any case")
        << "<p>10 kb / 2 gb</p>" << kAbsent << kAbsent << 10000LL << 2000000000LL << none << true;
    // 2.5 becomes 3. The pair has no unit but fills its paragraph alone, which is enough for it to
    // count.
    QTest::newRow("no units: bytes, halves away from zero")
        << "<p>2.5 / 1</p>" << kAbsent << kAbsent << 3LL << 1LL << none << true;
    // The "B" stands between the number and the slash, so the pair is not recognised and both
    // sides stay absent, even the one with a proper unit.
    QTest::newRow("plain B is not a unit")
        << "<p>512 B / 1.2 KiB</p>" << kAbsent << kAbsent << kAbsent << kAbsent << none << false;
    // U+00A0 must count as a space both before the unit and around the slash.
    QTest::newRow("no-break space before the unit")
        << QStringLiteral("<p>2\u00A0KiB\u00A0/\u00A01\u00A0MiB</p>") << kAbsent << kAbsent
        << 2048LL << 1048576LL << none << true;
    // The pair is recognised, but "1.2.3" is not a number. Only that side is dropped; the 4 is
    // kept and still makes the page connected.
    QTest::newRow("number that does not read")
        << "<p>1.2.3 / 4</p>" << kAbsent << kAbsent << kAbsent << 4LL << none << true;
    // About 1e20 bytes, while a qint64 ends near 9.2e18: the value is given up instead of wrapping
    // round, and the other side is kept.
    QTest::newRow("count past 64 bits")
        << "<p>99999999999 GB / 1</p>" << kAbsent << kAbsent << kAbsent << 1LL << none << true;

    // Numbers around a slash are counters only with a size unit or alone in their cell.
    QTest::newRow("a date is no counter") << "<p>Expire le 15/01/2024 à 10:30</p>" << kAbsent
                                          << kAbsent << kAbsent << kAbsent << none << false;
    // Being alone in the cell does not help a date: three numbers and two slashes are not a pair.
    QTest::newRow("a date alone in its cell")
        << "<td>15/01/2024</td>" << kAbsent << kAbsent << kAbsent << kAbsent << none << false;
    // A refused candidate must not end the search, or the real counters further on would be
    // missed.
    QTest::newRow("a date, then the counters")
        << "<td>15/01/2024</td><td>1.5 MiB / 300 KiB</td>" << kAbsent << kAbsent << 1572864LL
        << 307200LL << none << true;
    QTest::newRow("a page number in a sentence")
        << "<p>Page 1 / 2</p>" << kAbsent << kAbsent << kAbsent << kAbsent << none << false;
    // The slash between the two words has no numbers and is passed over. 512 has no unit of its
    // own and is read as bytes; 1.2 KiB is 1228.8, rounded to 1229.
    QTest::newRow("one unit is enough") << "<p>Reçu / émis : 512 / 1.2 KiB</p>" << kAbsent
                                        << kAbsent << 512LL << 1229LL << none << true;

    QTest::newRow("username input") << R"(<input type="text" name="username" value="alice">)"
                                    << kAbsent << kAbsent << kAbsent << kAbsent << "alice" << false;
    // An empty value is no name, so the search goes on to the label in the text.
    QTest::newRow("empty username input falls through")
        << R"(<input name="username" value=""><p>Utilisateur : bob</p>)" << kAbsent << kAbsent
        << kAbsent << kAbsent << "bob" << false;
    // With attributes repeated in one tag the last value wins, "b" over "a". The first input has a
    // value but no name and is not considered.
    QTest::newRow("the tag's last value counts")
        << R"(<input value="x"><input name="username" value="a" name="username" value="b">)"
        << kAbsent << kAbsent << kAbsent << kAbsent << "b" << false;
    // The first element named username has no text directly after its tag; the search moves on to
    // the next such element instead of giving up.
    QTest::newRow("element without text, then one with")
        << R"(<b name="username"><i>x</i></b><span name="username">bob</span>)" << kAbsent
        << kAbsent << kAbsent << kAbsent << "bob" << false;
    QTest::newRow("element named username") << R"(<span name="username"> carol </span>)" << kAbsent
                                            << kAbsent << kAbsent << kAbsent << "carol" << false;
    QTest::newRow("label and name in one text")
        << "<p>Utilisateur : alice</p>" << kAbsent << kAbsent << kAbsent << kAbsent << "alice"
        << false;
    // A label ending in a colon with nothing behind it does not reach into the next cell, so eve
    // is not taken. A bare label does take the next text, as with dave here and alice in
    // kConnectedPage. The label is matched in any case.
    QTest::newRow("colon alone, then the next label")
        << "<td>Utilisateur:</td><td>eve</td><p>UTILISATEUR <b>dave</b></p>" << kAbsent << kAbsent
        << kAbsent << kAbsent << "dave" << false;
    QTest::newRow("of two colons only the first goes")
        << "<p>Utilisateur ::bob</p>" << kAbsent << kAbsent << kAbsent << kAbsent << ":bob"
        << false;
    // Together with the next row this fixes the limit: 64 characters pass, 65 are refused outright
    // and not cut to fit.
    QTest::newRow("65 characters rejected")
        << "<p>Utilisateur " + QString(65, u'a') + "</p>" << kAbsent << kAbsent << kAbsent
        << kAbsent << none << false;
    QTest::newRow("64 characters accepted")
        << "<p>Utilisateur " + QString(64, u'a') + "</p>" << kAbsent << kAbsent << kAbsent
        << kAbsent << QString(64, u'a') << false;
    // The whole candidate is refused; it is not shortened to its first word.
    QTest::newRow("candidate with a space rejected")
        << "<p>Utilisateur : jean paul</p>" << kAbsent << kAbsent << kAbsent << kAbsent << none
        << false;
    // A template variable that the router left as it was is not a user name.
    QTest::newRow("unexpanded page variable rejected")
        << "<p>Utilisateur : $(username)</p>" << kAbsent << kAbsent << kAbsent << kAbsent << none
        << false;
    QTest::newRow("nothing") << "<html><body>Bienvenue</body></html>" << kAbsent << kAbsent
                             << kAbsent << kAbsent << none << false;
}

void HotspotStatusParserTest::parse() {
    QFETCH(QString, page);
    QFETCH(qint64, uptime);
    QFETCH(qint64, timeLeft);
    QFETCH(qint64, bytesIn);
    QFETCH(qint64, bytesOut);
    QFETCH(QString, user);
    QFETCH(bool, connected);

    const HotspotStatus status = HotspotStatusParser::_parse(page);
    QCOMPARE(seconds(status.uptime), uptime);
    QCOMPARE(seconds(status.timeLeft), timeLeft);
    QCOMPARE(count(status.bytesIn), bytesIn);
    QCOMPARE(count(status.bytesOut), bytesOut);
    // Needed beside the next check: name() turns an absent user into a null string, and QString
    // compares null and empty as equal, so a user that is present but empty would otherwise pass
    // as absent.
    QCOMPARE(status.user.has_value(), !user.isNull());
    QCOMPARE(name(status.user), user);
    QCOMPARE(status.connected, connected);
}

// The log still tells whether a name was found, "(hidden)" against "null", without giving it away.
// The whole list is compared, so a second line would fail the test as well.
void HotspotStatusParserTest::parseLogsFiguresButNotTheUserName() {
    LogCapture log;
    HotspotStatusParser::_parse(QString::fromLatin1(kConnectedPage));
    QCOMPARE(log.lines(),
             QStringList{"HotspotStatusParser parsed: uptime=3723s, timeLeft=3420s, "
                         "bytesIn=1572864, bytesOut=307200, user=(hidden), connected=true"});

    // Without this the line of the first page would still be in the list compared below.
    log.clear();
    HotspotStatusParser::_parse(QStringLiteral("<p>rien</p>"));
    QCOMPARE(log.lines(),
             QStringList{"HotspotStatusParser parsed: uptime=null, timeLeft=null, bytesIn=null, "
                         "bytesOut=null, user=null, connected=false"});
}

void HotspotStatusParserTest::fetchReadsTheStatusPage() {
    PageServer server;
    QVERIFY(server.listen());
    server.page(QStringLiteral("/status"), kConnectedPage);

    HotspotStatusParser parser(&_http);
    // waitFor runs an event loop until the coroutine ends, so the test can stay an ordinary slot.
    const HotspotStatus status = QCoro::waitFor(parser.fetch(server.gateway()));

    QVERIFY(status.connected);
    QCOMPARE(status.user, std::optional<QString>(QStringLiteral("alice")));
    QCOMPARE(seconds(status.uptime), 3723);
    QCOMPARE(seconds(status.timeLeft), 3420);
    QCOMPARE(count(status.bytesIn), 1572864);
    QCOMPARE(count(status.bytesOut), 307200);
    // Exactly one request, and this check must come before the two below, which index the first
    // element.
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests()[0].method, QByteArray("GET"));
    QCOMPARE(server.requests()[0].target, QStringLiteral("/status"));
}

void HotspotStatusParserTest::answerHeadInAnyFormAndPieces_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("piece"); // bytes per write
    const QByteArray crlf = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";
    QTest::newRow("CRLF, whole") << crlf << 4096;
    QTest::newRow("CRLF, byte by byte") << crlf << 1;
    QTest::newRow("CRLF, two bytes at a time") << crlf << 2;
    QTest::newRow("bare LF, byte by byte")
        << QByteArray("HTTP/1.1 200 OK\nContent-Type: text/html\n\n") << 1;
    // Line ends may be mixed within one head: the empty line that closes it is CRLF although the
    // lines above end in LF. Pieces of three bytes also cut across that ending.
    QTest::newRow("LF lines, CRLF empty line")
        << QByteArray("HTTP/1.1 200 OK\nContent-Type: text/html\n\r\n") << 3;
    // A 1xx head has its own empty line but no body. It has to be skipped, or the rest of the
    // answer would be read as the page.
    QTest::newRow("interim answers first, byte by byte")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n") + crlf << 1;
    // The most that is accepted: the endless "interim answers" row below expects a failure for
    // more than 8.
    QTest::newRow("eight interim answers")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(8) + crlf << 7;
}

// The head is found wherever the pieces of the answer are cut, in either line-end form.
void HotspotStatusParserTest::answerHeadInAnyFormAndPieces() {
    QFETCH(QByteArray, head);
    QFETCH(int, piece);
    // A bare socket server, because the test must choose the exact bytes of the head and where
    // they are cut.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    const QByteArray answer = head + kConnectedPage;
    connect(&server, &QTcpServer::newConnection, this, [&server, answer, piece] {
        QTcpSocket* socket = server.nextPendingConnection();
        // Owned by the socket, so the timer and the lambda connected to it go when the socket
        // does.
        auto* timer = new QTimer(socket);
        // The offset must survive between timer shots, after this handler has returned; the
        // lambda's shared pointer keeps it alive.
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [socket, timer, answer, piece, sent] {
            // The last piece may be shorter than the others: mid() stops at the end of the data.
            socket->write(answer.mid(*sent, piece));
            // Hands each piece to the system at once; otherwise several could gather in the
            // socket's buffer and leave as one.
            socket->flush();
            *sent += piece;
            if (*sent >= answer.size()) {
                timer->stop();
                // The head gives no length, so closing the connection is what marks the end of the
                // body. Data still waiting is written before the socket closes.
                socket->disconnectFromHost();
            }
        });
        // An interval of zero fires once per round of the event loop, which gives the parser a
        // chance to read between two pieces.
        timer->start(0);
    });

    HotspotStatusParser parser(&_http);
    parser.requestTimeout = 5s;
    const HotspotStatus status =
        QCoro::waitFor(parser.fetch(QStringLiteral("127.0.0.1:%1").arg(server.serverPort())));

    QVERIFY(status.connected);
    QCOMPARE(seconds(status.uptime), 3723);
    QCOMPARE(status.user, std::optional<QString>(QStringLiteral("alice")));
}

// The accented letters show which charset was used: "é" is one byte in Latin-1 and two in UTF-8,
// so a wrong choice changes the name. The charset may be quoted and in any case; a missing or
// unknown one falls back to Latin-1.
void HotspotStatusParserTest::fetchDecodesByCharset_data() {
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("utf-8") << QByteArray("text/html; charset=utf-8")
                           << QStringLiteral("<p>Utilisateur : éloïse</p>").toUtf8();
    QTest::newRow("quoted UTF-8") << QByteArray("text/html; charset=\"UTF-8\"")
                                  << QStringLiteral("<p>Utilisateur : éloïse</p>").toUtf8();
    QTest::newRow("none: Latin-1")
        << QByteArray("text/html") << QStringLiteral("<p>Utilisateur : éloïse</p>").toLatin1();
    QTest::newRow("unknown: Latin-1") << QByteArray("text/html; charset=x-unknown")
                                      << QStringLiteral("<p>Utilisateur : éloïse</p>").toLatin1();
}

void HotspotStatusParserTest::fetchDecodesByCharset() {
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    PageServer server;
    QVERIFY(server.listen());
    // The handler refers to this function's locals, which is fine as long as requests come only
    // during the wait below.
    server.on(QStringLiteral("/status"), [&](const PageServer::Request&) {
        PageServer::Reply reply{200, body};
        reply.contentType = contentType;
        return reply;
    });

    HotspotStatusParser parser(&_http);
    const HotspotStatus status = QCoro::waitFor(parser.fetch(server.gateway()));
    QCOMPARE(status.user, std::optional<QString>(QStringLiteral("éloïse")));
}

void HotspotStatusParserTest::redirectIsAFailureAndNotFollowed() {
    PageServer server;
    QVERIFY(server.listen());
    server.redirect(QStringLiteral("/status"),
                    "http://" + server.gateway().toLatin1() + "/login?dst=status");
    // The target would parse as a connected page with alice, so a followed redirect could not go
    // unnoticed.
    server.page(QStringLiteral("/login"), kConnectedPage);

    HotspotStatusParser parser(&_http);
    const HotspotStatus status = QCoro::waitFor(parser.fetch(server.gateway()));

    // Not unreachable(): the gateway did answer, only not with a status page.
    QCOMPARE(status, HotspotStatus::failure());
    QVERIFY(!status.connected);
    QCOMPARE(server.count(QStringLiteral("/login")), 0);
}

void HotspotStatusParserTest::transportFailuresGiveTheFailureValue_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("never answers") << "silent";
    QTest::newRow("connection refused") << "refused";
    QTest::newRow("malformed gateway") << "malformed";
}

void HotspotStatusParserTest::transportFailuresGiveTheFailureValue() {
    QFETCH(QString, kind);
    PageServer server;
    QVERIFY(server.listen());
    // Holds the connection open without a word. Only the "silent" row gets here, as the other two
    // replace the gateway address.
    server.on(QStringLiteral("/status"),
              [](const PageServer::Request&) { return PageServer::silent(); });
    QString gateway = server.gateway();
    if (kind == u"refused") {
        // Listening on port 0 makes the system pick a free port; once closed, nothing listens
        // there and a connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        gateway = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
        closed.close();
    } else if (kind == u"malformed") {
        // The space after the port leaves an address from which no valid URL can be made.
        gateway = QStringLiteral("127.0.0.1:80 x");
    }

    HotspotStatusParser parser(&_http);
    // Short, because the silent row has to wait it out in full. The check against 3000 ms below
    // leaves room for a slow machine.
    parser.requestTimeout = 200ms;
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    const HotspotStatus status = QCoro::waitFor(parser.fetch(gateway));

    QCOMPARE(status, HotspotStatus::unreachable());
    QVERIFY2(clock.elapsed() < 3000, "the time limit did not bound the wait");
    // One line for each failed fetch, whatever the cause.
    QCOMPARE(log.count(QStringLiteral("HotspotStatusParser.fetch error: ")), 1);
}

void HotspotStatusParserTest::bodyCap_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("accepted");
    // The cap is inclusive: a body of exactly maxBodyBytes is still read.
    QTest::newRow("at the cap") << 4096 << true;
    QTest::newRow("one byte over") << 4097 << false;
}

void HotspotStatusParserTest::bodyCap() {
    QFETCH(int, size);
    QFETCH(bool, accepted);
    QByteArray page = kConnectedPage;
    // Spaces after the closing tag bring the page to the exact size without changing what is
    // parsed from it.
    page.append(QByteArray(size - page.size(), ' '));
    PageServer server;
    QVERIFY(server.listen());
    server.page(QStringLiteral("/status"), page);

    HotspotStatusParser parser(&_http);
    parser.maxBodyBytes = 4096;
    LogCapture log;
    const HotspotStatus status = QCoro::waitFor(parser.fetch(server.gateway()));

    QCOMPARE(status.connected, accepted);
    // The result alone would not show why the page was refused, so the log must name the cap, and
    // must not do so when the page fits.
    QCOMPARE(
        log.count(QStringLiteral("HotspotStatusParser.fetch error: body longer than 4096 bytes")),
        accepted ? 0 : 1);
}

void HotspotStatusParserTest::endlessAnswerIsStoppedAtItsCap_data() {
    QTest::addColumn<PageServer::Reply::Endless>("what");
    QTest::addColumn<QString>("reason");
    QTest::newRow("body") << PageServer::Reply::Endless::Body
                          << QStringLiteral("body longer than 1048576 bytes");
    // A chunked body announces no total length, so the cap can only work by counting what has
    // arrived.
    QTest::newRow("chunked body") << PageServer::Reply::Endless::ChunkedBody
                                  << QStringLiteral("body longer than 1048576 bytes");
    // Headers have a cap of their own, 64 KiB against 1 MiB for the body, since a head that never
    // ends would not reach the body's count.
    QTest::newRow("headers") << PageServer::Reply::Endless::Headers
                             << QStringLiteral("headers longer than 65536 bytes");
    QTest::newRow("interim answers")
        << PageServer::Reply::Endless::Interim << QStringLiteral("more than 8 interim answers");
}

// The default caps; the time limit is only a backstop that must not be what ends it. Once
// the endless answer is cut off, the next request reaches the gateway and is answered.
void HotspotStatusParserTest::endlessAnswerIsStoppedAtItsCap() {
    QFETCH(PageServer::Reply::Endless, what);
    QFETCH(QString, reason);
    if (runningUnderWine())
        QSKIP("under wine a stream without end over loopback starves the event loop");
    PageServer server;
    QVERIFY(server.listen());
    // Read by the handler at each request, so one server can first stream without end and later
    // serve the normal page.
    bool endless = true;
    server.on(QStringLiteral("/status"), [&endless, what](const PageServer::Request&) {
        return endless ? PageServer::endless(what) : PageServer::Reply{200, kConnectedPage};
    });

    HotspotStatusParser parser(&_http);
    parser.requestTimeout = 20s;
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    const HotspotStatus status = QCoro::waitFor(parser.fetch(server.gateway()));

    QCOMPARE(status, HotspotStatus::unreachable());
    // Half of the 20 s limit: finishing earlier shows that a cap stopped the answer and not the
    // clock.
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(log.count(QStringLiteral("HotspotStatusParser.fetch error: ") + reason), 1);

    endless = false;
    parser.requestTimeout = 5s;
    // Uses the same parser, network manager and server on purpose: a stopped stream must not block
    // the requests that follow.
    QVERIFY(QCoro::waitFor(parser.fetch(server.gateway())).connected);
    if (runningUnderWine())
        QSKIP("under wine a stream without end over loopback starves the event loop");
}

QTEST_GUILESS_MAIN(HotspotStatusParserTest)
#include "test_hotspot_status_parser.moc"
