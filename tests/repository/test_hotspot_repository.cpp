/*
 * Runs HotspotRepository::fetch against servers on loopback and checks the reading it returns, the
 * API sentences it sends and the lines it logs. Zone pairs the repository with a simulator that
 * serves both status pages and API, while ScriptedZone answers the API from a table of rows and
 * has no reachable pages. The tests follow fetch through its sources: the API by name, the session
 * found by address, and the status page as fallback. The address lookup is replaced by one that
 * returns g_localAddress, a global which init() clears before each test and each data row.
 */
#include "data/repositories/hotspot_repository.h"

#include "data/sources/hotspot_status_parser.h"
#include "data/sources/routeros_api_client.h"

#include "fake_router.h"
#include "hotspot_sim.h"
#include "log_capture.h"
#include "wine.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>

#include <QCoroTask>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

using Problem = HotspotReading::ApiProblem;

// Both zones send this pair by default, and Zone also registers it with the simulator. A login
// failure or a missing account therefore comes from a test passing other values to fetch().
const QString kApiUser = QStringLiteral("vorla_wifi");
const QString kApiPassword = QStringLiteral("12345678");

// What the address lookup answers in a test; the real lookup can only find loopback here.
std::optional<QString> g_localAddress;

// Ignores the gateway it is given and answers with whatever g_localAddress holds when it runs, so
// a test must set the global before it calls fetch(). An unset value stands for a computer whose
// address could not be found.
QCoro::Task<std::optional<QString>> fakeLocalIp(QString) {
    co_return g_localAddress;
}

// Gets a port that refuses connections: port 0 lets the system choose a free one, and closing the
// server leaves nobody listening on it. The number is not reserved afterwards, so call this
// shortly before the port is used.
quint16 refusedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    // Read before close(), because a server that is not listening reports port 0.
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// The print commands the API side received, with their query word.
QStringList printQueries(const QList<QStringList>& sentences) {
    // Word 0 is the command, word 1 the property list and word 2 the query, so
    // "/ip/hotspot/user/profile/print", ".proplist=name,rate-limit", "?name=default" becomes
    // "/ip/hotspot/user/profile/print ?name=default". Login sentences drop out because they do not
    // end in "/print". QStringList::value() gives an empty string for a missing word, so short
    // sentences do no harm.
    QStringList queries;
    for (const QStringList& words : sentences)
        if (words.value(0).endsWith(QLatin1String("/print")))
            queries << words.value(0) + ' ' + words.value(2);
    return queries;
}

} // namespace

// The tests use real sockets and real time limits, so the limits are part of each scenario. The
// simulator's session clock is separate and is moved with advance(). Each test builds its own
// zone, so rows, faults and connection counts do not carry over.
class TestHotspotRepository : public QObject {
    Q_OBJECT

private:
    // One zone: the simulator's pages and API, the real reader and client, shortened limits.
    struct Zone {
        // The order of these members matters: the parser is built on http, and the repository on
        // the client and the parser. Destruction runs in reverse, so the repository goes before
        // the objects it points to.
        HotspotSim sim;
        QNetworkAccessManager http;
        HotspotStatusParser parser{&http};
        RouterosApiClient client;
        HotspotRepository repository{&client, &parser};
        // Host and web port together, which is how the pages are reached. The API target takes the
        // host and its own port separately, so a test can redirect or break one side and leave the
        // other working.
        QString gateway;
        // Starts as the simulator's port. Tests overwrite it to send the API side to a refused
        // port or to a FakeRouter while the simulator goes on serving the pages.
        quint16 apiPort = 0;

        // Both listeners must be up before their ports are read, since the system chooses the
        // numbers.
        Zone() {
            sim.listenHttp();
            sim.listenApi();
            sim.setApiAccount(kApiUser, kApiPassword);
            gateway = QStringLiteral("127.0.0.1:%1").arg(sim.httpPort());
            parser.requestTimeout = 2s;
            apiPort = sim.apiPort();
            client.settlePause = 10ms;
            // Much shorter than the 5 s for a whole exchange, so a router that stops talking is
            // noticed quickly and the silent cases do not slow the run.
            client.readTimeout = 150ms;
            client.connectTimeout = 2s;
            client.exchangeTimeout = 5s;
            repository.localIpForGateway = &fakeLocalIp;
        }

        // Runs one fetch to its end from an ordinary function: QCoro::waitFor turns the event loop
        // until the coroutine finishes. The gateway and API port are read at the call, so changes
        // a test makes to them beforehand take effect.
        HotspotReading fetch(const QString& voucher, const QString& user = kApiUser,
                             const QString& password = kApiPassword) {
            const RouterosTarget api{.host = QStringLiteral("127.0.0.1"),
                                     .port = apiPort,
                                     .user = user,
                                     .password = password};
            return QCoro::waitFor(repository.fetch(gateway, api, voucher));
        }
    };

    // A scripted router for rows the simulator would never send; its pages are unreachable.
    struct ScriptedZone {
        // Built before the members that will talk to it, and destroyed after them.
        FakeRouter router;
        QNetworkAccessManager http;
        HotspotStatusParser parser{&http};
        RouterosApiClient client;
        HotspotRepository repository{&client, &parser};
        // Nothing listens on this port, so a fallback to the status page ends in a not-connected
        // reading. A connected snapshot in this zone must have come from the scripted rows.
        QString gateway = QStringLiteral("127.0.0.1:%1").arg(refusedPort());

        // `replies` maps a command to the sentences before its "!done".
        explicit ScriptedZone(QMap<QString, QList<QStringList>> replies) {
            // The table is captured by value because the handler outlives the constructor's
            // parameter. Query words are not looked at: a scripted row is returned whatever name
            // or address was asked for, so filtering is left to the code under test.
            router.onSentence = [replies](FakeRouter::Peer& peer, const QStringList& sentence) {
                const QString command = sentence.value(0);
                // A login reply is itself the closing sentence, possibly with more words, so the
                // scripted one is sent as it stands and no second "!done" follows. Just the first
                // scripted sentence is used; without one the login is accepted.
                if (command == QLatin1String("/login")) {
                    const QList<QStringList> reply = replies.value(command);
                    peer.send(reply.isEmpty() ? QStringList{QStringLiteral("!done")}
                                              : reply.first());
                    return;
                }
                // A command missing from the table yields no rows, so the client sees a bare
                // "!done": a valid, empty result and not an error.
                for (const QStringList& words : replies.value(command))
                    peer.send(words);
                peer.send({QStringLiteral("!done")});
            };
            parser.requestTimeout = 2s;
            client.settlePause = 10ms;
            client.readTimeout = 150ms;
            repository.localIpForGateway = &fakeLocalIp;
        }

        HotspotReading fetch(const QString& voucher) {
            const RouterosTarget api{.host = QStringLiteral("127.0.0.1"),
                                     .port = router.port(),
                                     .user = kApiUser,
                                     .password = kApiPassword};
            return QCoro::waitFor(repository.fetch(gateway, api, voucher));
        }
    };

private slots:
    // QtTest calls this before each test function and again for each data row, so an address set
    // by one row cannot leak into the next.
    void init() { g_localAddress.reset(); }

    // Both halves of the account are needed. A user or password made of nothing but spaces or tabs
    // counts as missing, just like an empty one.
    void withoutApiAccountOnlyTheStatusPage_data() {
        QTest::addColumn<QString>("apiUser");
        QTest::addColumn<QString>("apiPassword");
        QTest::newRow("no user") << QString() << kApiPassword;
        QTest::newRow("no password") << kApiUser << QString();
        QTest::newRow("blank user") << QStringLiteral("  ") << kApiPassword;
        QTest::newRow("blank password") << kApiUser << QStringLiteral(" \t");
    }
    void withoutApiAccountOnlyTheStatusPage() {
        QFETCH(QString, apiUser);
        QFETCH(QString, apiPassword);
        Zone zone;
        zone.sim.addUser(HotspotSim::User::voucher(QStringLiteral("VCH1")));
        QVERIFY(zone.sim.openSession(QStringLiteral("VCH1")));
        zone.sim.advance(90s);
        const HotspotReading reading = zone.fetch(QStringLiteral("VCH1"), apiUser, apiPassword);
        const SessionSnapshot& snapshot = reading.snapshot;
        QCOMPARE(snapshot.source, QStringLiteral("html"));
        QVERIFY(snapshot.connected);
        QCOMPARE(snapshot.user, QStringLiteral("VCH1"));
        QCOMPARE(snapshot.uptime, Duration(90s));
        // The status page reading carries no profile, so a value here would mean that the API had
        // been asked.
        QCOMPARE(snapshot.profile, std::nullopt);
        QCOMPARE(reading.apiProblem, Problem::None);
        // The API must not even be dialled without an account. A failed attempt would also have
        // given an html reading, so the source alone does not prove this.
        QCOMPARE(zone.sim.apiConnectionCount(), 0);
    }

    // Follows one session through all three queries: the active row gives the live counters, the
    // user row the limits and the comment, and the profile row the rate limit. The user row's
    // profile name decides which profile is asked for.
    void snapshotFromTheApi() {
        Zone zone;
        zone.sim.addProfile({QStringLiteral("1h"), QStringLiteral("2M/4M")});
        HotspotSim::User user =
            HotspotSim::User::voucher(QStringLiteral("VCH1"), QStringLiteral("1h"));
        // With 3600 s allowed and 600 s used by advance() below, the session has 3000 s left,
        // which is the sessionTimeLeft expected further down.
        user.limitUptimeSeconds = 3600;
        user.limitBytesTotal = 500'000'000;
        // The expiry time is read out of the user's comment: this text has to come back as
        // 2024-01-15 10:30 in expiresAt.
        user.comment = QStringLiteral("jan/15/2024 10:30:00");
        zone.sim.addUser(user);
        const QHostAddress address(QStringLiteral("10.5.50.7"));
        QVERIFY(zone.sim.openSession(QStringLiteral("VCH1"), address, QStringLiteral("http-chap")));
        // Traffic is added before the clock moves, so the whole 600 s that follow count as idle
        // time as well as uptime.
        QVERIFY(zone.sim.addTraffic(QStringLiteral("VCH1"), 1500, 42000));
        zone.sim.advance(600s);

        // The spaces around the name must be gone before it is used in a query or reported in the
        // snapshot.
        const HotspotReading reading = zone.fetch(QStringLiteral("  VCH1 "));
        const SessionSnapshot& snapshot = reading.snapshot;
        QCOMPARE(reading.apiProblem, Problem::None);
        QCOMPARE(snapshot.source, QStringLiteral("rest"));
        QVERIFY(snapshot.connected);
        QCOMPARE(snapshot.user, QStringLiteral("VCH1"));
        QCOMPARE(snapshot.uptime, Duration(600s));
        QCOMPARE(snapshot.sessionTimeLeft, Duration(3000s));
        QCOMPARE(snapshot.idleTime, Duration(600s));
        QCOMPARE(snapshot.bytesIn, 1500);
        QCOMPARE(snapshot.bytesOut, 42000);
        QCOMPARE(snapshot.address, QStringLiteral("10.5.50.7"));
        QCOMPARE(snapshot.macAddress, HotspotSim::macAddressFor(address));
        QCOMPARE(snapshot.loginBy, QStringLiteral("http-chap"));
        QCOMPARE(snapshot.profile, QStringLiteral("1h"));
        QCOMPARE(snapshot.rateLimit, QStringLiteral("2M/4M"));
        QCOMPARE(snapshot.limitBytesTotal, 500'000'000);
        QCOMPARE(snapshot.limitUptime, Duration(3600s));
        QCOMPARE(snapshot.expiresAt, QDateTime(QDate(2024, 1, 15), QTime(10, 30)));
        // The trimmed name in every query, each query its own exchange.
        QCOMPARE(
            printQueries(zone.sim.apiSentences()),
            (QStringList{"/ip/hotspot/active/print ?user=VCH1", "/ip/hotspot/user/print ?name=VCH1",
                         "/ip/hotspot/user/profile/print ?name=1h"}));
        QCOMPARE(zone.sim.apiConnectionCount(), 3);
    }

    // Without a remembered name: this computer's session by address, else the status page.
    void discoversTheUser_data() {
        QTest::addColumn<QString>("localAddress"); // empty: the lookup finds nothing
        QTest::addColumn<QString>("sessionAddress");
        QTest::addColumn<QStringList>("queries");
        // The first query yields just the name. The session is then read again by that name, so
        // this path costs one query more than a remembered voucher would.
        QTest::newRow("by address") << "10.5.50.7"
                                    << "10.5.50.7"
                                    << QStringList{"/ip/hotspot/active/print ?address=10.5.50.7",
                                                   "/ip/hotspot/active/print ?user=VCH2",
                                                   "/ip/hotspot/user/print ?name=VCH2",
                                                   "/ip/hotspot/user/profile/print ?name=default"};
        QTest::newRow("no address: status page")
            << ""
            << "127.0.0.1"
            << QStringList{"/ip/hotspot/active/print ?user=VCH2",
                           "/ip/hotspot/user/print ?name=VCH2",
                           "/ip/hotspot/user/profile/print ?name=default"};
        // The address query is sent but matches no row, which is not a failure: the search moves
        // on to the status page and the API is still used for the reading.
        QTest::newRow("no session at the address: status page")
            << "10.5.50.9"
            << "127.0.0.1"
            << QStringList{"/ip/hotspot/active/print ?address=10.5.50.9",
                           "/ip/hotspot/active/print ?user=VCH2",
                           "/ip/hotspot/user/print ?name=VCH2",
                           "/ip/hotspot/user/profile/print ?name=default"};
    }
    void discoversTheUser() {
        QFETCH(QString, localAddress);
        QFETCH(QString, sessionAddress);
        QFETCH(QStringList, queries);
        Zone zone;
        // An empty column must leave the lookup unset; storing an empty string would test a found
        // but empty address instead.
        if (!localAddress.isEmpty())
            g_localAddress = localAddress;
        zone.sim.addUser(HotspotSim::User::voucher(QStringLiteral("VCH2")));
        QVERIFY(zone.sim.openSession(QStringLiteral("VCH2"), QHostAddress(sessionAddress)));
        const HotspotReading reading = zone.fetch(QString());
        const SessionSnapshot& snapshot = reading.snapshot;
        QCOMPARE(reading.apiProblem, Problem::None);
        QCOMPARE(snapshot.source, QStringLiteral("rest"));
        QVERIFY(snapshot.connected);
        QCOMPARE(snapshot.user, QStringLiteral("VCH2"));
        QCOMPARE(snapshot.address, sessionAddress);
        QCOMPARE(printQueries(zone.sim.apiSentences()), queries);
    }

    // Before any login: nobody to look up and nobody logged in. Nothing failed, so there is
    // no warning.
    void noUserNameFound() {
        // The name is blank once trimmed, no local address is set and the page shows no login, so
        // there is nothing to put in a query. That is why the connection count stays at zero even
        // though an account is given.
        Zone zone;
        const HotspotReading reading = zone.fetch(QStringLiteral("   "));
        const SessionSnapshot& snapshot = reading.snapshot;
        QCOMPARE(reading.apiProblem, Problem::None);
        QVERIFY(!reading.routerUnreachable);
        // Compares the whole snapshot, so any other field that gets filled in also fails the test.
        QCOMPARE(snapshot, (SessionSnapshot{.connected = false, .source = QStringLiteral("html")}));
        QCOMPARE(zone.sim.apiConnectionCount(), 0);
    }

    // A known name without a session is an answer of its own; the status page only tells
    // whether the computer is logged in under another name.
    void rememberedUserUnknownToTheRouter() {
        // The router has neither a session nor a user of this name. The reading still counts as an
        // API answer, with source "rest" and the name kept.
        Zone zone;
        const HotspotReading reading = zone.fetch(QStringLiteral("GONE"));
        const SessionSnapshot& snapshot = reading.snapshot;
        QCOMPARE(reading.apiProblem, Problem::None);
        QCOMPARE(reading.rediscoveredUser, std::nullopt);
        QCOMPARE(snapshot, (SessionSnapshot{.connected = false,
                                            .user = QStringLiteral("GONE"),
                                            .source = QStringLiteral("rest")}));
        // No profile query follows because no user row came back. A user row that merely names no
        // profile would lead to a query for "default".
        QCOMPARE(printQueries(zone.sim.apiSentences()),
                 (QStringList{"/ip/hotspot/active/print ?user=GONE",
                              "/ip/hotspot/user/print ?name=GONE"}));
    }

    // The session was started with another code than the remembered one: found by this
    // computer's address (or, without one, on the status page) and read under the router's
    // name.
    void rememberedUserReplacedByTheSessionsUser_data() {
        QTest::addColumn<QString>("localAddress");
        QTest::newRow("by address") << "127.0.0.1";
        QTest::newRow("no address: status page") << "";
    }
    void rememberedUserReplacedByTheSessionsUser() {
        QFETCH(QString, localAddress);
        Zone zone;
        if (!localAddress.isEmpty())
            g_localAddress = localAddress;
        zone.sim.addUser(HotspotSim::User::voucher(QStringLiteral("VC-OLD")));
        zone.sim.addUser(HotspotSim::User::voucher(QStringLiteral("VC-NEW")));
        QVERIFY(zone.sim.openSession(QStringLiteral("VC-NEW")));
        const HotspotReading reading = zone.fetch(QStringLiteral("VC-OLD"));
        const SessionSnapshot& snapshot = reading.snapshot;
        // Tells the caller which name replaced the remembered one. It stays unset when the
        // remembered name was simply not found, as in the test above.
        QCOMPARE(reading.rediscoveredUser, QStringLiteral("VC-NEW"));
        QCOMPARE(reading.apiProblem, Problem::None);
        QCOMPARE(snapshot.source, QStringLiteral("rest"));
        QVERIFY(snapshot.connected);
        QCOMPARE(snapshot.user, QStringLiteral("VC-NEW"));
    }

    // One failed exchange ends the API side: the address lookup times out, and the status
    // page serves the reading without a second wait for the router.
    void failedLookupSkipsTheRemainingExchanges() {
        Zone zone;
        g_localAddress = QStringLiteral("127.0.0.1");
        zone.sim.addUser(HotspotSim::User::voucher(QStringLiteral("VCH2")));
        QVERIFY(zone.sim.openSession(QStringLiteral("VCH2")));
        zone.sim.setApiFault(HotspotSim::ApiFault::Silent);
        const HotspotReading reading = zone.fetch(QString());
        const SessionSnapshot& snapshot = reading.snapshot;
        // The single connection is the address lookup. After its timeout the page names VCH2, yet
        // no query for that name is tried, because it would mean waiting for the silent router
        // again.
        QCOMPARE(zone.sim.apiConnectionCount(), 1);
        QCOMPARE(reading.apiProblem, Problem::TimedOut);
        QCOMPARE(snapshot.source, QStringLiteral("html"));
        QVERIFY(snapshot.connected);
        QCOMPARE(snapshot.user, QStringLiteral("VCH2"));
    }

    // A router that ignores the query words lists other customers' rows: none of them is
    // ever taken for ours, neither as the session nor as the name found by address.
    void otherCustomersRowsAreNeverOurs_data() {
        // The name expected in the snapshot: the remembered voucher is kept, and without one no
        // name may appear. An unset and an empty user both pass, through value_or().
        QTest::addColumn<QString>("voucher");
        QTest::addColumn<QString>("user");
        QTest::newRow("remembered voucher") << "VCH1"
                                            << "VCH1";
        QTest::newRow("name looked up by address") << ""
                                                   << "";
    }
    void otherCustomersRowsAreNeverOurs() {
        QFETCH(QString, voucher);
        QFETCH(QString, user);
        g_localAddress = QStringLiteral("10.5.50.7");
        ScriptedZone zone({
            {"/ip/hotspot/active/print",
             {{"!re", "=user=BOB-42", "=address=10.5.50.99", "=uptime=3h", "=bytes-in=900"}}},
            {"/ip/hotspot/user/print",
             {{"!re", "=name=BOB-42", "=profile=week", "=limit-uptime=7d"}}},
            {"/ip/hotspot/user/profile/print", {{"!re", "=name=week", "=rate-limit=4M/4M"}}},
        });
        const HotspotReading reading = zone.fetch(voucher);
        const SessionSnapshot& snapshot = reading.snapshot;
        QVERIFY(!snapshot.connected);
        QCOMPARE(snapshot.user.value_or(QString()), user);
        QCOMPARE(snapshot.uptime, std::nullopt);
        QCOMPARE(snapshot.bytesIn, std::nullopt);
        QCOMPARE(snapshot.limitUptime, std::nullopt);
        QCOMPARE(snapshot.profile, std::nullopt);
        QCOMPARE(reading.rediscoveredUser, std::nullopt);
        // Checks the requests too: following up on the foreign name would show that the row had
        // been taken for ours, even if the snapshot hid it.
        for (const QStringList& sentence : zone.router.received)
            QVERIFY2(!sentence.contains(QStringLiteral("?user=BOB-42")),
                     qPrintable(sentence.join(' ')));
    }

    // The lookup by address fails on its own (a trap): the status page names the user, and
    // the reading still comes from the API.
    void failedLookupByAddressFallsBackToTheStatusPage() {
        // The pages come from the simulator and the API from the scripted router, so the lookup
        // can fail on the API side while the page still names the user.
        Zone zone;
        FakeRouter router;
        router.onSentence = [](FakeRouter::Peer& peer, const QStringList& sentence) {
            // Must be tested before the plain command, because the lookup by address is also an
            // active/print. The trap is still closed by "!done", and the login and the other
            // commands get just that "!done".
            if (sentence.contains(QStringLiteral("?address=127.0.0.1")))
                peer.send({QStringLiteral("!trap"), QStringLiteral("=message=no such item")});
            else if (sentence.value(0) == QLatin1String("/ip/hotspot/active/print"))
                peer.send({QStringLiteral("!re"), QStringLiteral("=user=VCH2"),
                           QStringLiteral("=uptime=2m")});
            peer.send({QStringLiteral("!done")});
        };
        zone.apiPort = router.port();
        g_localAddress = QStringLiteral("127.0.0.1");
        zone.sim.addUser(HotspotSim::User::voucher(QStringLiteral("VCH2")));
        QVERIFY(zone.sim.openSession(QStringLiteral("VCH2")));
        LogCapture log;
        const HotspotReading reading = zone.fetch(QString());
        const SessionSnapshot& snapshot = reading.snapshot;
        // A trap is an answer, so it is logged once and the API stays in use. A lookup that times
        // out ends the API side instead, as failedLookupSkipsTheRemainingExchanges shows.
        QCOMPARE(log.count(QStringLiteral(
                     "HotspotRepository discoverUser by IP failed: MikroTik : no such item")),
                 1);
        QCOMPARE(reading.apiProblem, Problem::None);
        QCOMPARE(snapshot.source, QStringLiteral("rest"));
        QVERIFY(snapshot.connected);
        QCOMPARE(snapshot.user, QStringLiteral("VCH2"));
        QCOMPARE(snapshot.uptime, Duration(2min));
    }

    // The router is unreachable only when neither side answers; a refused API port with
    // pages that answer is an API problem, not a lost router.
    void routerUnreachable_data() {
        // The last column follows from the first three: each side that was tried must have failed.
        // Without an account the API is not tried, so the pages alone decide; with one, an API
        // that answers is enough.
        QTest::addColumn<bool>("apiAccount");
        QTest::addColumn<bool>("apiRefused");
        QTest::addColumn<bool>("pagesRefused");
        QTest::addColumn<bool>("unreachable");
        QTest::newRow("everything refused") << true << true << true << true;
        QTest::newRow("API refused, pages answer") << true << true << false << false;
        QTest::newRow("API answers, pages refused") << true << false << true << false;
        QTest::newRow("no API account, pages refused") << false << false << true << true;
        QTest::newRow("no API account, pages answer") << false << false << false << false;
    }
    void routerUnreachable() {
        QFETCH(bool, apiAccount);
        QFETCH(bool, apiRefused);
        QFETCH(bool, pagesRefused);
        QFETCH(bool, unreachable);
        Zone zone;
        zone.sim.addUser(HotspotSim::User::voucher(QStringLiteral("VCH1")));
        QVERIFY(zone.sim.openSession(QStringLiteral("VCH1")));
        if (apiRefused)
            zone.apiPort = refusedPort();
        if (pagesRefused)
            zone.gateway = QStringLiteral("127.0.0.1:%1").arg(refusedPort());
        // An empty user is what "no API account" means here; the password is still passed and must
        // make no difference.
        const HotspotReading reading =
            zone.fetch(QStringLiteral("VCH1"), apiAccount ? kApiUser : QString(), kApiPassword);
        const SessionSnapshot& snapshot = reading.snapshot;
        QCOMPARE(reading.routerUnreachable, unreachable);
        if (unreachable)
            QVERIFY(!snapshot.connected);
    }

    // Whatever goes wrong on the API side, the reading comes whole from the status page
    // with the kind of problem that says why: never "not connected", never a row cut short.
    void apiFailureFallsBackToTheStatusPage_data() {
        using Fault = HotspotSim::ApiFault;
        // Negative numbers mark the two cases that are not simulator faults. The same fault can
        // give another kind depending on where it strikes: a huge word in the login reply ends as
        // TimedOut, in a command reply as Refused.
        QTest::addColumn<int>("fault"); // -1: wrong password, -2: API port refused
        QTest::addColumn<bool>("inCommandReply");
        QTest::addColumn<Problem>("problem");
        QTest::newRow("wrong password") << -1 << false << Problem::Refused;
        QTest::newRow("API refused while the pages answer")
            << -2 << false << Problem::ServiceRefused;
        QTest::newRow("silent router") << int(Fault::Silent) << false << Problem::TimedOut;
        QTest::newRow("half a word in the login reply")
            << int(Fault::HalfWord) << false << Problem::TimedOut;
        QTest::newRow("huge word in the login reply")
            << int(Fault::HugeWord) << false << Problem::TimedOut;
        QTest::newRow("reply falls silent") << int(Fault::Silent) << true << Problem::TimedOut;
        QTest::newRow("half a word in a reply")
            << int(Fault::HalfWord) << true << Problem::TimedOut;
        QTest::newRow("closed in mid-reply")
            << int(Fault::CloseMidReply) << true << Problem::Refused;
        QTest::newRow("reset in mid-row") << int(Fault::ResetMidRow) << true << Problem::Refused;
        QTest::newRow("huge word in a reply") << int(Fault::HugeWord) << true << Problem::Refused;
        QTest::newRow("reply dripped") << int(Fault::Drip) << true << Problem::TimedOut;
        QTest::newRow("rows without end") << int(Fault::EndlessRows) << true << Problem::Refused;
        QTest::newRow("a row without end")
            << int(Fault::EndlessSentence) << true << Problem::Refused;
    }
    void apiFailureFallsBackToTheStatusPage() {
        QFETCH(int, fault);
        QFETCH(bool, inCommandReply);
        QFETCH(Problem, problem);
        Zone zone;
        // QSKIP leaves just the current data row, so the other faults still run under wine.
        if (fault == int(HotspotSim::ApiFault::ResetMidRow) && runningUnderWine())
            QSKIP("wine does not pass a peer's reset on as Windows does");
        if ((fault == int(HotspotSim::ApiFault::EndlessRows) ||
             fault == int(HotspotSim::ApiFault::EndlessSentence)) &&
            runningUnderWine())
            QSKIP("under wine a stream without end over loopback starves the event loop");
        zone.sim.addUser(HotspotSim::User::voucher(QStringLiteral("VCH1")));
        QVERIFY(zone.sim.openSession(QStringLiteral("VCH1")));
        zone.sim.advance(30s);
        QString password = kApiPassword;
        // The two markers must be handled before the cast below, since they are not values of
        // ApiFault.
        if (fault == -1)
            password = QStringLiteral("wrong");
        else if (fault == -2)
            zone.sim.setApiRefused(true);
        else
            zone.sim.setApiFault(HotspotSim::ApiFault(fault),
                                 inCommandReply ? HotspotSim::ApiFaultAt::CommandReply
                                                : HotspotSim::ApiFaultAt::LoginReply);
        // At one piece every 20 ms the router stays well inside the 150 ms readTimeout, so the
        // limit on the whole exchange has to stop the dripped reply. That limit is cut to 1 s to
        // keep the row short.
        zone.sim.setApiDripInterval(20ms);
        zone.client.exchangeTimeout = 1s;
        LogCapture log;
        const HotspotReading reading = zone.fetch(QStringLiteral("VCH1"), kApiUser, password);
        const SessionSnapshot& snapshot = reading.snapshot;
        QCOMPARE(reading.apiProblem, problem);
        QVERIFY(!reading.routerUnreachable);
        // Exactly one line: one failed exchange gives one fallback, with no retry and no second
        // report.
        QCOMPARE(log.count(QStringLiteral("HotspotRepository API failed, HTML fallback: ")), 1);
        QCOMPARE(snapshot.source, QStringLiteral("html"));
        QVERIFY(snapshot.connected);
        QCOMPARE(snapshot.user, QStringLiteral("VCH1"));
        QCOMPARE(snapshot.uptime, Duration(30s));
        // The password must not reach the log. In the wrong password row the text searched for is
        // "wrong", so any log message containing that word would fail the row too.
        QVERIFY(!log.contains(password));
    }

    // A router switched off: neither the API nor the pages answer.
    void routerSwitchedOff() {
        Zone zone;
        zone.sim.addUser(HotspotSim::User::voucher(QStringLiteral("VCH1")));
        QVERIFY(zone.sim.openSession(QStringLiteral("VCH1")));
        zone.sim.setApiRefused(true);
        zone.sim.setWebRefused(true);
        const HotspotReading reading = zone.fetch(QStringLiteral("VCH1"));
        const SessionSnapshot& snapshot = reading.snapshot;
        // The refused API sets the problem kind even though the pages are gone as well; a kind
        // other than None does not mean that the pages answered.
        QCOMPARE(reading.apiProblem, Problem::ServiceRefused);
        QCOMPARE(snapshot.source, QStringLiteral("html"));
        QVERIFY(!snapshot.connected);

        // Switched on again, on the same ports.
        zone.sim.setApiRefused(false);
        zone.sim.setWebRefused(false);
        // The same repository, client and parser are used again, so a failed fetch must leave no
        // state behind that blocks the next one.
        const HotspotReading again = zone.fetch(QStringLiteral("VCH1"));
        QCOMPARE(again.snapshot.source, QStringLiteral("rest"));
        QCOMPARE(again.apiProblem, Problem::None);
    }

    // Odd values must cost just their own field: a word that is zero, empty or unreadable leaves
    // the rest of the row usable and raises no API problem.
    void rowsAsTheRouterMaySendThem() {
        ScriptedZone zone({
            {"/ip/hotspot/active/print",
             {{"!re", "=user=VCH1", "=uptime=1h2m3s", "=bytes-in=0", "=bytes-out=abc",
               "=address=", "=session-time-left=59m"}}},
            {"/ip/hotspot/user/print",
             {{"!re", "=name=VCH1", "=limit-bytes-total=0", "=limit-uptime=2h",
               "=comment=not a date"}}},
            {"/ip/hotspot/user/profile/print", {{"!re", "=name=default", "=rate-limit="}}},
        });
        const HotspotReading reading = zone.fetch(QStringLiteral("VCH1"));
        const SessionSnapshot& snapshot = reading.snapshot;
        QCOMPARE(reading.apiProblem, Problem::None);
        QVERIFY(snapshot.connected);
        // "1h2m3s" is 3600 + 120 + 3, so 3723 seconds.
        QCOMPARE(snapshot.uptime, Duration(1h + 2min + 3s));
        QCOMPARE(snapshot.sessionTimeLeft, Duration(59min));
        QCOMPARE(snapshot.bytesIn, std::nullopt);  // zero counts as not given
        QCOMPARE(snapshot.bytesOut, std::nullopt); // not a number
        // An address word that is present but empty stays an empty string, while the missing
        // mac-address word below stays unset. An empty rate limit, by contrast, counts as not
        // given.
        QCOMPARE(snapshot.address, QString(""));   // given, and empty
        QCOMPARE(snapshot.macAddress, std::nullopt);
        QCOMPARE(snapshot.limitBytesTotal, std::nullopt);
        QCOMPARE(snapshot.limitUptime, Duration(2h));
        QCOMPARE(snapshot.expiresAt, std::nullopt);
        QCOMPARE(snapshot.profile, QStringLiteral("default")); // the user row names none
        QCOMPARE(snapshot.rateLimit, std::nullopt);            // empty
        // Pins the order of the words: the property list stands before the query, which
        // printQueries() relies on when it takes word 2.
        QCOMPARE(zone.router.received.last(),
                 (QStringList{"/ip/hotspot/user/profile/print", ".proplist=name,rate-limit",
                              "?name=default"}));
    }

    // The profile query comes last and adds just the rate limit, so its trap is logged and the
    // reading stands. The profile name survives because it comes from the user row.
    void failingProfileQueryStillGivesTheSnapshot() {
        ScriptedZone zone({
            {"/ip/hotspot/active/print", {{"!re", "=user=VCH1", "=uptime=5m"}}},
            {"/ip/hotspot/user/print", {{"!re", "=name=VCH1", "=profile=1h"}}},
            {"/ip/hotspot/user/profile/print", {{"!trap", "=message=no such command"}}},
        });
        LogCapture log;
        const HotspotReading reading = zone.fetch(QStringLiteral("VCH1"));
        const SessionSnapshot& snapshot = reading.snapshot;
        QCOMPARE(reading.apiProblem, Problem::None);
        QCOMPARE(snapshot.source, QStringLiteral("rest"));
        QCOMPARE(snapshot.uptime, Duration(5min));
        QCOMPARE(snapshot.profile, QStringLiteral("1h"));
        QCOMPARE(snapshot.rateLimit, std::nullopt);
        QCOMPARE(log.count(QStringLiteral(
                     "HotspotRepository fetchProfile failed: MikroTik : no such command")),
                 1);
    }

    void otherApiErrors_data() {
        QTest::addColumn<QStringList>("loginReply");
        QTest::addColumn<Problem>("problem");
        // The login succeeds and the session query is trapped. Unlike a trap in the lookup by
        // address or in the profile query, this one ends the API side.
        QTest::newRow("trap in a command reply") << QStringList{"!done"} << Problem::Refused;
        // "zz" is not hexadecimal, so the challenge cannot be decoded. That counts as Failed, not
        // as a refusal by the router.
        QTest::newRow("malformed challenge") << QStringList{"!done", "=ret=zz"} << Problem::Failed;
    }
    void otherApiErrors() {
        QFETCH(QStringList, loginReply);
        QFETCH(Problem, problem);
        ScriptedZone zone({
            {"/login", {loginReply}},
            {"/ip/hotspot/active/print", {{"!trap", "=message=not allowed"}}},
        });
        LogCapture log;
        const HotspotReading reading = zone.fetch(QStringLiteral("VCH1"));
        const SessionSnapshot& snapshot = reading.snapshot;
        QCOMPARE(reading.apiProblem, problem);
        QCOMPARE(log.count(QStringLiteral("HotspotRepository API failed, HTML fallback: ")), 1);
        // The status page is out of reach too: a not-connected reading, not an error.
        QCOMPARE(snapshot, (SessionSnapshot{.connected = false, .source = QStringLiteral("html")}));
    }

    // The repository may go while a fetch waits (a harness or the program tearing down):
    // the fetch then ends with a neutral reading and never touches it again, whatever ends
    // the wait (the client going, the status page's time limit). The sanitizer build sees
    // any use after free.
    void destroyedDuringAFetch_data() {
        QTest::addColumn<QString>("waitingFor");
        QTest::newRow("an API exchange, ended by the client going") << "api";
        QTest::newRow("the status page, ended by its time limit") << "status page";
    }
    // Built by hand instead of with Zone, because the repository and the client have to be
    // destroyed one at a time while the parser lives on.
    void destroyedDuringAFetch() {
        QFETCH(QString, waitingFor);
        const bool api = waitingFor == u"api";
        FakeRouter router;
        router.onSentence = [](FakeRouter::Peer&, const QStringList&) {}; // never answers
        QTcpServer silentPages;                                           // accepts, never answers
        QVERIFY(silentPages.listen(QHostAddress::LocalHost, 0));
        QNetworkAccessManager http;
        HotspotStatusParser parser(&http);
        // Just the wait under test may end early. In the API case all limits are 60 s, so
        // destroying the client is what ends it; in the page case the parser gives up after 200
        // ms.
        parser.requestTimeout = api ? 60s : 200ms;
        auto client = std::make_unique<RouterosApiClient>();
        client->settlePause = 10ms;
        client->connectTimeout = client->readTimeout = client->exchangeTimeout = 60s;
        auto repository = std::make_unique<HotspotRepository>(client.get(), &parser);
        repository->localIpForGateway = &fakeLocalIp;
        g_localAddress = QStringLiteral("127.0.0.1");

        const RouterosTarget target{.host = QStringLiteral("127.0.0.1"),
                                    .port = router.port(),
                                    .user = api ? kApiUser : QString(),
                                    .password = kApiPassword};
        auto pending = repository->fetch(
            QStringLiteral("127.0.0.1:%1").arg(silentPages.serverPort()), target, QString());
        // The fetch must really be waiting before anything is destroyed, otherwise the test would
        // not reach the resumption it is about. The first login sentence, or the first page
        // connection, shows that it is.
        if (api)
            QTRY_COMPARE(router.received.size(), 1); // the login, left unanswered
        else
            QTRY_VERIFY(silentPages.hasPendingConnections());
        // The repository goes first because it points to the client. In the API case, destroying
        // the client then resumes the fetch with its repository already gone.
        repository.reset();
        if (api)
            client.reset();

        // The 10 s given here are well below the 60 s limits, so a fetch that merely ran into its
        // time limit would fail the test.
        QTRY_VERIFY_WITH_TIMEOUT(pending.isReady(), 10000);
        const HotspotReading reading = QCoro::waitFor(std::move(pending));
        QVERIFY(!reading.snapshot.connected);
        QCOMPARE(reading.snapshot.user, std::nullopt);
    }

    // The kind of the client's error, never its text, says what the screens warn of.
    void describeApiError_data() {
        // An index into the errors array in describeApiError(). The rows are grouped by problem
        // and do not follow the array's order, so add new errors at its end or the numbers here
        // shift.
        QTest::addColumn<int>("error");
        QTest::addColumn<Problem>("problem");
        QTest::addColumn<QString>("key");
        QTest::newRow("unreachable") << 0 << Problem::TimedOut << "rest_timeout";
        QTest::newRow("silent") << 5 << Problem::TimedOut << "rest_timeout";
        QTest::newRow("refused") << 1 << Problem::Refused << "rest_refused";
        QTest::newRow("reply cut short") << 6 << Problem::Refused << "rest_refused";
        QTest::newRow("API port refused") << 7 << Problem::ServiceRefused << "rest_api_refused";
        // This error's text says "Connection refused", yet it must not become Refused or
        // ServiceRefused, because it is not a RouterosApiException.
        QTest::newRow("another error, whatever its text") << 2 << Problem::Failed << "rest_generic";
        QTest::newRow("anything else") << 3 << Problem::Failed << "rest_generic";
        // A thrown int is not caught as std::exception, so the function under test has to cope
        // with any type.
        QTest::newRow("not an exception class") << 4 << Problem::Failed << "rest_generic";
    }
    void describeApiError() {
        QFETCH(int, error);
        QFETCH(Problem, problem);
        QFETCH(QString, key);
        const std::exception_ptr errors[] = {
            std::make_exception_ptr(
                RouterosApiException(QStringLiteral("x"), RouterosApiException::Kind::Unreachable)),
            std::make_exception_ptr(
                RouterosApiException(QStringLiteral("x"), RouterosApiException::Kind::Rejected)),
            std::make_exception_ptr(std::runtime_error("connect: Connection refused")),
            std::make_exception_ptr(std::invalid_argument("bad")),
            std::make_exception_ptr(42),
            std::make_exception_ptr(
                RouterosApiException(QStringLiteral("x"), RouterosApiException::Kind::TimedOut)),
            std::make_exception_ptr(
                RouterosApiException(QStringLiteral("x"), RouterosApiException::Kind::Cut)),
            std::make_exception_ptr(RouterosApiException(
                QStringLiteral("x"), RouterosApiException::Kind::ServiceRefused)),
        };
        QCOMPARE(HotspotRepository::_describeApiError(errors[error]), problem);
        // The key depends on the problem alone, so errors of the same kind share one warning:
        // Rejected and Cut both end as "rest_refused".
        QCOMPARE(HotspotReading::warningKey(problem), key);
    }

    void hostOfGateway_data() {
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<QString>("host");
        QTest::newRow("shipped zone") << "192.168.88.1"
                                      << "192.168.88.1";
        QTest::newRow("with the web port") << "127.0.0.1:8080"
                                           << "127.0.0.1";
        QTest::newRow("IPv6") << "::1"
                              << "::1";
    }
    void hostOfGateway() {
        QFETCH(QString, gateway);
        QFETCH(QString, host);
        QCOMPARE(RouterosTarget::hostOf(gateway), host);
    }
};

// Starts a QCoreApplication without any GUI, which supplies the event loop the sockets and
// coroutines need. The moc file is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestHotspotRepository)
#include "test_hotspot_repository.moc"
