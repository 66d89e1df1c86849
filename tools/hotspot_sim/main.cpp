// hotspot_sim: the zone's router on this machine, for the demo and the end-to-end tests.
//   hotspot_sim --listen 127.0.0.1 --http-port N --api-port M [--config zone.json]
//               [--legacy-api-login] [--empty-reply-style] [--no-chap] [--traffic BYTES]
//               [--api-fault NAME [--api-fault-at login|command] [--drip-ms N]] [--api-refused]
//               [--idle-timeout SECONDS]
// A session ends from outside by its user: curl -X POST 'http://127.0.0.1:N/sim/end-session?user=X'
// (or over the API, /ip/hotspot/active/remove =.id=*1, as an administrator would).
// Port 0 lets the system choose; the line printed at start names the ports in use.
#include "hotspot_sim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

// Flushed after each line, since stdout is buffered in blocks when it goes to a pipe or file, and
// a program waiting for the start line would not see it.
void say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Returns the exit status along with printing the reason, so main can end with "return
// refuse(...)" at any check. The text goes to stderr, apart from the log lines on stdout.
int refuse(const QString& why) {
    std::fputs(qPrintable(QStringLiteral("hotspot_sim: ") + why + QLatin1Char('\n')), stderr);
    return 2;
}

// The faults by the names the command line takes.
const QList<QPair<QString, HotspotSim::ApiFault>> kFaults{
    {QStringLiteral("silent"), HotspotSim::ApiFault::Silent},
    {QStringLiteral("close"), HotspotSim::ApiFault::CloseMidReply},
    {QStringLiteral("half-word"), HotspotSim::ApiFault::HalfWord},
    {QStringLiteral("huge-word"), HotspotSim::ApiFault::HugeWord},
    {QStringLiteral("reset"), HotspotSim::ApiFault::ResetMidRow},
    {QStringLiteral("drip"), HotspotSim::ApiFault::Drip},
    {QStringLiteral("endless-rows"), HotspotSim::ApiFault::EndlessRows},
    {QStringLiteral("endless-row"), HotspotSim::ApiFault::EndlessSentence},
};

QString hostText(const QHostAddress& address) {
    return address.protocol() == QAbstractSocket::IPv6Protocol
               ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
               : address.toString();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("hotspot_sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A local stand-in for the zone's router: hotspot pages and RouterOS API."));
    parser.addHelpOption();
    const QCommandLineOption listenOption(QStringLiteral("listen"),
                                          QStringLiteral("Loopback address to listen on."),
                                          QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption httpOption(QStringLiteral("http-port"),
                                        QStringLiteral("Port of the hotspot pages (0: any)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption apiOption(QStringLiteral("api-port"),
                                       QStringLiteral("Port of the RouterOS API (0: any)."),
                                       QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption configOption(QStringLiteral("config"),
                                          QStringLiteral("JSON file of users, profiles, account."),
                                          QStringLiteral("file"));
    const QCommandLineOption legacyOption(QStringLiteral("legacy-api-login"),
                                          QStringLiteral("Answer API logins with a challenge."));
    const QCommandLineOption emptyOption(QStringLiteral("empty-reply-style"),
                                         QStringLiteral("Answer empty prints with !empty."));
    const QCommandLineOption noChapOption(
        QStringLiteral("no-chap"), QStringLiteral("Take plain passwords on the login page."));
    const QCommandLineOption trafficOption(
        QStringLiteral("traffic"),
        QStringLiteral("Bytes each session downloads per second (a tenth as much up)."),
        QStringLiteral("bytes"), QStringLiteral("0"));
    // Built from kFaults, so the help text and the error message below name exactly the faults the
    // lookup accepts.
    QStringList faultNames;
    for (const auto& [name, fault] : kFaults)
        faultNames.append(name);
    const QCommandLineOption faultOption(QStringLiteral("api-fault"),
                                         QStringLiteral("Misbehave on the API: ") +
                                             faultNames.join(QStringLiteral(", ")) + u'.',
                                         QStringLiteral("name"));
    const QCommandLineOption faultAtOption(
        QStringLiteral("api-fault-at"),
        QStringLiteral("Which replies the fault strikes: login or command (the default)."),
        QStringLiteral("replies"), QStringLiteral("command"));
    const QCommandLineOption dripOption(QStringLiteral("drip-ms"),
                                        QStringLiteral("Milliseconds per byte of a dripped reply."),
                                        QStringLiteral("ms"), QStringLiteral("1000"));
    const QCommandLineOption refusedOption(
        QStringLiteral("api-refused"),
        QStringLiteral("Refuse API connections (the API service is off); the pages answer."));
    const QCommandLineOption idleOption(
        QStringLiteral("idle-timeout"),
        QStringLiteral("End a session idle (no traffic) this many seconds, as the router would."),
        QStringLiteral("seconds"));
    parser.addOptions({listenOption, httpOption, apiOption, configOption, legacyOption, emptyOption,
                       noChapOption, trafficOption, faultOption, faultAtOption, dripOption,
                       refusedOption, idleOption});
    // Ends the program by itself for --help, an unknown option or a missing value; the code below
    // runs only with a well-formed command line.
    parser.process(app);

    // Literal addresses only: "localhost" isn't resolved, gives a null address and is refused
    // along with any address off loopback.
    const QHostAddress address(parser.value(listenOption));
    if (address.isNull() || !address.isLoopback())
        return refuse(
            QStringLiteral("refusing to listen on %1: only loopback addresses are allowed")
                .arg(parser.value(listenOption)));
    bool httpOk = false;
    bool apiOk = false;
    // toUShort also checks the range, so 65536, -1 and "http" all clear the flag. 0 passes and
    // leaves the choice to the system.
    const quint16 httpPort = parser.value(httpOption).toUShort(&httpOk);
    const quint16 apiPort = parser.value(apiOption).toUShort(&apiOk);
    if (!httpOk || !apiOk)
        return refuse(QStringLiteral("a port must be a number from 0 to 65535"));
    bool trafficOk = false;
    const qint64 traffic = parser.value(trafficOption).toLongLong(&trafficOk);
    if (!trafficOk || traffic < 0)
        return refuse(QStringLiteral("--traffic takes a number of bytes"));

    // Stays empty when the option isn't given or its name isn't in the table; the isSet() test
    // below tells these two cases apart and refuses only the second.
    std::optional<HotspotSim::ApiFault> fault;
    for (const auto& [name, value] : kFaults)
        if (parser.value(faultOption) == name)
            fault = value;
    if (parser.isSet(faultOption) && !fault)
        return refuse(QStringLiteral("--api-fault takes one of: ") +
                      faultNames.join(QStringLiteral(", ")));
    // Without the option this is its default, "command", which passes the check. The value is
    // checked even when no fault was asked for.
    const QString faultAt = parser.value(faultAtOption);
    if (faultAt != QLatin1String("login") && faultAt != QLatin1String("command"))
        return refuse(QStringLiteral("--api-fault-at takes login or command"));
    bool dripOk = false;
    // The default of 1000 goes through the same check. Zero is refused, so the interval is at
    // least one millisecond.
    const int dripMs = parser.value(dripOption).toInt(&dripOk);
    if (!dripOk || dripMs < 1)
        return refuse(QStringLiteral("--drip-ms takes a number of milliseconds from 1"));

    // Empty means that no idle timeout was asked for, which is why the option has no default and
    // why 0 is refused and not read as "off".
    std::optional<std::chrono::seconds> idleTimeout;
    if (parser.isSet(idleOption)) {
        bool idleOk = false;
        const qint64 seconds = parser.value(idleOption).toLongLong(&idleOk);
        if (!idleOk || seconds < 1)
            return refuse(QStringLiteral("--idle-timeout takes a number of seconds from 1"));
        idleTimeout = std::chrono::seconds(seconds);
    }

    HotspotSim sim;
    sim.setIdleTimeout(idleTimeout);
    if (parser.isSet(configOption)) {
        QString error;
        // The path isn't checked beforehand: an unreadable file, broken JSON and a refused entry
        // all come back through error and end the program before a port is opened.
        if (!sim.loadJsonFile(parser.value(configOption), &error))
            return refuse(QStringLiteral("bad configuration: ") + error);
    }
    // The switches are applied after the configuration and so override it, each in one direction
    // only: leaving out --no-chap, for example, does not turn CHAP back on when the file has
    // "chap": false.
    if (parser.isSet(legacyOption))
        sim.setLegacyApiLogin(true);
    if (parser.isSet(emptyOption))
        sim.setEmptyReplyStyle(true);
    if (parser.isSet(noChapOption))
        sim.setChapEnabled(false);
    // Listening starts once the configuration is loaded. Requests are handled only when exec()
    // runs the event loop, so the API settings made below are in place before the first reply.
    if (!sim.listenHttp(address, httpPort))
        return refuse(QStringLiteral("cannot listen for HTTP on port %1").arg(httpPort));
    if (!sim.listenApi(address, apiPort))
        return refuse(QStringLiteral("cannot listen for the API on port %1").arg(apiPort));
    // The fault's place was checked above to be login or command, so whatever isn't login means
    // command replies here.
    if (fault)
        sim.setApiFault(*fault, faultAt == QLatin1String("login")
                                    ? HotspotSim::ApiFaultAt::LoginReply
                                    : HotspotSim::ApiFaultAt::CommandReply);
    sim.setApiDripInterval(std::chrono::milliseconds(dripMs));
    sim.setApiRefused(parser.isSet(refusedOption));

    // Connected after the configuration was loaded, so signals sent during the load reach no one:
    // these lines report what happens from here on.
    QObject::connect(&sim, &HotspotSim::sessionStarted, [](const QString& user) {
        say(QStringLiteral("hotspot_sim: session started for ") + user);
    });
    QObject::connect(&sim, &HotspotSim::sessionEnded, [](const QString& user, const QString& why) {
        // Both texts go in with one arg() call, so a user name containing "%2" is printed as it
        // is.
        say(QStringLiteral("hotspot_sim: session of %1 ended (%2)").arg(user, why));
    });
    // The API exchanges in the log, by command: what a run of the program asked the router.
    QObject::connect(&sim, &HotspotSim::apiSentenceReceived, [](const QStringList& words) {
        // Only the first word, the command, is printed; the words after it, which carry the
        // arguments, stay out of the log.
        if (!words.isEmpty())
            say(QStringLiteral("hotspot_sim: api ") + words.first());
    });

    // Here the session clock follows real time, whole seconds as they pass.
    QElapsedTimer elapsed;
    // QElapsedTimer measures time passed and not the time of day, so setting the system clock does
    // not make sessions jump.
    elapsed.start();
    // Whole seconds already handed to the simulator. The tick handler compares it with the time
    // passed, so no second is counted twice.
    qint64 counted = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // Cut down to whole seconds: ticks at 250, 500 and 750 ms give 0 and return early, and the
        // first at 1000 ms or later gives 1.
        const qint64 now = elapsed.elapsed() / 1000;
        if (now <= counted)
            return;
        // May be more than one after a delay: with 1 counted and 4.2 s passed, the clock advances
        // by 3 at once, so late ticks lose no time.
        const qint64 seconds = now - counted;
        counted = now;
        sim.advance(std::chrono::seconds(seconds));
        // Comes after advance(), so the list is read once the simulator has dealt with the time
        // passed, and a session that ended in that step is no longer in it.
        if (traffic > 0) {
            for (const HotspotSim::Session& session : sim.sessions())
                sim.addTraffic(session.user, seconds * traffic / 10, seconds * traffic);
        }
    });
    // Four ticks a second, so that a whole second is noticed about a quarter of a second late at
    // most, while the event loop is free. The handler's captured locals live until exec() returns.
    tick.start(250);

    // The ports are asked from the simulator and not taken from the options, which may have been
    // 0. The line comes after both listen calls succeeded, so a script can wait for it before
    // connecting.
    say(QStringLiteral("hotspot_sim: http://%1:%2 api %1:%3")
            .arg(hostText(address))
            .arg(sim.httpPort())
            .arg(sim.apiPort()));
    return QCoreApplication::exec();
}
