// The RouterOS API client under a misbehaving router, with the shipped limits: the settling
// pause after connecting measured against its floor, and the time and memory of one session
// reading (the repository's fetch) under each fault the zone simulator can play. Each fault
// runs in a process of its own, all at once, so that each peak resident memory is its alone.

#include "bench_support.h"

#include "core/localization/app_localizations.h"
#include "data/repositories/hotspot_repository.h"
#include "data/sources/hotspot_status_parser.h"
#include "data/sources/routeros_api_client.h"
#include "data/sources/routeros_words.h"
#include "hotspot_sim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString kApiUser = QStringLiteral("bench");
const QString kApiPassword = QStringLiteral("bench-password");
const QString kVoucher = QStringLiteral("K7Q2-9XPM");

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// ---- The settling pause ------------------------------------------------------------------

// A router that times, for each connection, the gap between accepting it and the login
// sentence: the client's pause plus loopback's latency, never less than the pause.
class PauseTimer : public QObject {
public:
    PauseTimer() {
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                auto reader = std::make_shared<RouterosSentenceReader>();
                auto since = std::make_shared<QElapsedTimer>();
                since->start();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, reader, since] {
                    reader->feed(socket->readAll());
                    while (const auto sentence = reader->next()) {
                        if (sentence->value(0) == QLatin1String("/login"))
                            pauses.append(double(since->nsecsElapsed()) / 1e6);
                        socket->write(RouterosWords::encodeSentence({QStringLiteral("!done")}));
                    }
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        _server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return _server.serverPort(); }
    QList<double> pauses; // milliseconds

private:
    QTcpServer _server;
};

QCoro::Task<> exchanges(RouterosApiClient* client, quint16 port, int count) {
    const RouterosTarget target{.host = QStringLiteral("127.0.0.1"),
                                .port = port,
                                .user = kApiUser,
                                .password = kApiPassword};
    for (int i = 0; i < count; ++i)
        co_await client->fetchUser(target, kVoucher);
}

void settlePause() {
    PauseTimer router;
    RouterosApiClient client; // the shipped limits: a pause of 600 ms
    constexpr int count = 50;
    QCoro::waitFor(exchanges(&client, router.port(), count));
    QList<double> pauses = router.pauses;
    std::sort(pauses.begin(), pauses.end());
    const double floor = std::chrono::duration<double, std::milli>(client.settlePause).count();
    if (pauses.size() != count) {
        Bench::row(QStringLiteral("settling pause"), QStringLiteral("failed"),
                   QStringLiteral("%1 of %2 exchanges").arg(pauses.size()).arg(count));
        return;
    }
    Bench::row(
        QStringLiteral("settling pause, minimum of %1 exchanges").arg(count),
        Bench::milliseconds(pauses.first()),
        QStringLiteral("floor %1: %2; median %3, maximum %4")
            .arg(Bench::milliseconds(floor),
                 pauses.first() >= floor ? QStringLiteral("never early") : QStringLiteral("EARLY"),
                 Bench::milliseconds(pauses.at(count / 2)), Bench::milliseconds(pauses.last())));
}

// ---- One reading under each fault ----------------------------------------------------------

using Fault = HotspotSim::ApiFault;
using At = HotspotSim::ApiFaultAt;

struct FaultCase {
    const char* id;
    const char* what;
    Fault fault;
    At at;
    bool apiRefused = false;
    bool webRefused = false;
    bool byAddress = false; // no remembered name: the user is looked up by address first
};

const FaultCase kFaults[] = {
    {"login-silent", "login reply never comes", Fault::Silent, At::LoginReply},
    {"reply-silent", "reply falls silent after a row", Fault::Silent, At::CommandReply},
    {"drip", "reply dripped, one byte a second", Fault::Drip, At::CommandReply},
    {"drip-by-address", "the same, user found by address", Fault::Drip, At::CommandReply, false,
     false, true},
    {"silent-by-address", "login silent, user found by address", Fault::Silent, At::LoginReply,
     false, false, true},
    {"half-word", "half a word, then silence", Fault::HalfWord, At::CommandReply},
    {"close", "closed in mid-reply", Fault::CloseMidReply, At::CommandReply},
    {"reset", "reset in mid-row", Fault::ResetMidRow, At::CommandReply},
    {"huge-word", "word of 256 MiB announced", Fault::HugeWord, At::CommandReply},
    {"endless-rows", "rows without end", Fault::EndlessRows, At::CommandReply},
    {"endless-row", "a row whose words never end", Fault::EndlessSentence, At::CommandReply},
    {"api-refused", "API refused, pages answer", Fault::None, At::LoginReply, true},
    {"all-refused", "router switched off (all refused)", Fault::None, At::LoginReply, true, true},
};

// The simulator's session is at 127.0.0.1, which is where this computer is then.
QCoro::Task<std::optional<QString>> thisComputer(QString) {
    co_return QStringLiteral("127.0.0.1");
}

// What the home screen then says of the session, in the program's own words (French, the
// default language): a router that cannot be reached has its own card.
QString shownState(const HotspotReading& reading) {
    const char* key = reading.routerUnreachable    ? "router_unreachable"
                      : reading.snapshot.connected ? "connected"
                                                   : "disconnected";
    return QLatin1Char('"') +
           AppLocalizations::translate(QStringLiteral("fr"), QString::fromLatin1(key)) +
           QLatin1Char('"');
}

int runFault(const FaultCase& c) {
    HotspotSim sim;
    sim.setApiAccount(kApiUser, kApiPassword);
    sim.addUser(HotspotSim::User::voucher(kVoucher));
    sim.openSession(kVoucher);
    sim.advance(90s);
    if (!sim.listenHttp() || !sim.listenApi())
        return 2;
    QNetworkAccessManager http;
    HotspotStatusParser parser(&http);
    RouterosApiClient client; // the shipped limits
    const RouterosTarget api{.host = QStringLiteral("127.0.0.1"),
                             .port = sim.apiPort(),
                             .user = kApiUser,
                             .password = kApiPassword};
    HotspotRepository repository(&client, &parser);
    if (c.byAddress)
        repository.localIpForGateway = &thisComputer;
    const QString voucher = c.byAddress ? QString() : kVoucher;
    const QString gateway = QStringLiteral("127.0.0.1:%1").arg(sim.httpPort());

    // One healthy reading first, so Qt's and the client's own set-up is in "before".
    QCoro::waitFor(repository.fetch(gateway, api, voucher));

    sim.setApiFault(c.fault, c.at);
    sim.setApiRefused(c.apiRefused);
    sim.setWebRefused(c.webRefused);
    const Bench::Memory before = Bench::memory();
    QElapsedTimer timer;
    timer.start();
    const HotspotReading reading = QCoro::waitFor(repository.fetch(gateway, api, voucher));
    const SessionSnapshot& snapshot = reading.snapshot;
    const double seconds = double(timer.elapsed()) / 1000.0;
    const Bench::Memory after = Bench::memory();

    // One deadline for the one exchange that fails (the reading stops asking the API
    // after it), plus the status page.
    const double bound = std::chrono::duration<double>(client.exchangeTimeout).count() + 0.5;
    const QString figure = QString::number(seconds, 'f', 2) + QStringLiteral(" s");
    QString note = QStringLiteral("bound %1 s: %2; %3 %4, %5; peak RSS +%6")
                       .arg(QString::number(bound, 'f', 1),
                            seconds <= bound ? QStringLiteral("within") : QStringLiteral("OVER"),
                            snapshot.source, reading.apiWarning().value_or(QStringLiteral("-")),
                            shownState(reading), Bench::kibibytes(after.peakKiB - before.peakKiB));
    if (snapshot.source != QLatin1String("html"))
        note += QStringLiteral(" UNEXPECTED source");
    Bench::row(QString::fromLatin1(c.what), figure, note);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quiet);

    if (argc > 1) {
        for (const FaultCase& c : kFaults)
            if (qstrcmp(argv[1], c.id) == 0)
                return runFault(c);
        std::fprintf(stderr, "unknown case %s\n", argv[1]);
        return 2;
    }

    Bench::section(QStringLiteral("RouterOS API: settling pause (shipped 600 ms)"));
    settlePause();

    Bench::section(QStringLiteral("One session reading under each API fault (shipped limits; "
                                  "each in its own process)"));
    std::vector<std::unique_ptr<QProcess>> children;
    for (const FaultCase& c : kFaults) {
        auto child = std::make_unique<QProcess>();
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(c.id)});
        children.push_back(std::move(child));
    }
    int failures = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        QProcess& child = *children[i];
        const bool finished = child.waitForFinished(120'000);
        std::fputs(child.readAll().constData(), stdout);
        if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            child.kill();
            child.waitForFinished(5000);
            Bench::row(QString::fromLatin1(kFaults[i].id), QStringLiteral("failed"),
                       QStringLiteral("exit code %1").arg(child.exitCode()));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
