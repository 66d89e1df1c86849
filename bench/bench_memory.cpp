// Memory bounds of the two readers that take bytes from the network: the status page's
// body cap and the API client's word-length cap. Each case runs in a process of its own,
// so that its peak resident memory is its alone.

#include "bench_servers.h"
#include "bench_support.h"

#include "data/sources/hotspot_status_parser.h"
#include "data/sources/routeros_api_client.h"
#include "data/sources/routeros_words.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QProcess>

#include <QCoro/QCoroTask>

#include <ctime>

using namespace std::chrono_literals;

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// Far past either cap; a reader that stops at its cap never gets near it.
constexpr qint64 kSafetyCap = 256 * kMiB;

QString lastFailure;

// Keeps the last failure line of the application's log, the reason a read stopped.
void keepFailure(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (message.contains(QStringLiteral(" error")) || message.contains(QStringLiteral("échec")))
        lastFailure = message.section(u'\n', 0, 0);
}

QString growth(std::int64_t before, std::int64_t after) {
    return before < 0 || after < 0 ? QStringLiteral("n/a") : Bench::kibibytes(after - before);
}

void report(const QString& name, qint64 elapsedMs, const QString& outcome,
            const Bench::Memory& before, const Bench::Memory& after, qint64 streamed) {
    using namespace Bench;
    row(name, milliseconds(double(elapsedMs)), outcome);
    row(QStringLiteral("  resident memory (VmRSS) growth"), growth(before.rssKiB, after.rssKiB),
        QStringLiteral("%1 -> %2").arg(kibibytes(before.rssKiB), kibibytes(after.rssKiB)));
    row(QStringLiteral("  peak resident memory (VmHWM) growth"),
        growth(before.peakKiB, after.peakKiB),
        QStringLiteral("%1 -> %2; peer sent %3 before it stopped")
            .arg(kibibytes(before.peakKiB), kibibytes(after.peakKiB), kibibytes(streamed / 1024)));
}

// ---- Status page: a body that never ends ------------------------------------------------

QCoro::Task<HotspotStatus> fetchOnce(HotspotStatusParser* parser, QString gateway) {
    co_return co_await parser->fetch(gateway);
}

int statusEndlessCase(QCoreApplication& app, BenchPageServer::Endless what, const QString& name) {
    QNetworkAccessManager http;
    HotspotStatusParser parser(&http);
    parser.requestTimeout = 5s;

    // One ordinary fetch first, so Qt's network machinery is counted in "before".
    BenchPageServer* warm = BenchPageServer::page("<p>1h 5m</p>", &app);
    BenchPageServer* endless = BenchPageServer::endless(kSafetyCap, &app, what);
    if (!warm->listen() || !endless->listen())
        return 2;
    QCoro::waitFor(fetchOnce(&parser, warm->gateway()));

    const Bench::Memory before = Bench::memory();
    QElapsedTimer timer;
    timer.start();
    const std::clock_t cpuBefore = std::clock();
    const HotspotStatus status = QCoro::waitFor(fetchOnce(&parser, endless->gateway()));
    const double cpuMs = double(std::clock() - cpuBefore) * 1000.0 / CLOCKS_PER_SEC;
    const qint64 elapsed = timer.elapsed();
    const Bench::Memory after = Bench::memory();

    const QString outcome = status == HotspotStatus::unreachable()
                                ? QStringLiteral("no page; ") + lastFailure
                                : QStringLiteral("UNEXPECTED: a status came back");
    report(name, elapsed, outcome, before, after, endless->bodyBytesSent());
    // The process's CPU, the peer's included: what the reading cost the interface thread.
    Bench::row(QStringLiteral("  CPU time (this process)"), Bench::milliseconds(cpuMs),
               QStringLiteral("over %1 of wall time").arg(Bench::milliseconds(double(elapsed))));
    return 0;
}

int statusEndless(QCoreApplication& app) {
    return statusEndlessCase(app, BenchPageServer::Endless::Body,
                             QStringLiteral("status fetch, endless body (cap 1 MiB)"));
}

int statusEndlessChunks(QCoreApplication& app) {
    return statusEndlessCase(app, BenchPageServer::Endless::Chunks,
                             QStringLiteral("status fetch, endless chunked body (cap 1 MiB)"));
}

int statusEndlessHeaders(QCoreApplication& app) {
    return statusEndlessCase(app, BenchPageServer::Endless::Headers,
                             QStringLiteral("status fetch, endless headers (cap 64 KiB)"));
}

int statusEndlessInterim(QCoreApplication& app) {
    return statusEndlessCase(app, BenchPageServer::Endless::Interim,
                             QStringLiteral("status fetch, endless 100 Continue answers"));
}

// ---- RouterOS API: a word of a huge announced length -------------------------------------

QCoro::Task<QString> fetchSession(RouterosApiClient* client, quint16 port) {
    try {
        const RouterosTarget target{.host = QStringLiteral("127.0.0.1"),
                                    .port = port,
                                    .user = QStringLiteral("bench"),
                                    .password = QStringLiteral("bench-password")};
        const auto row = co_await client->fetchActiveSession(target, QStringLiteral("K7Q2-9XPM"));
        co_return row ? QStringLiteral("a row came back") : QStringLiteral("no row, no error");
    } catch (const RouterosApiException& error) {
        co_return QStringLiteral("RouterosApiException (timeout=%1): %2")
            .arg(error.timeout ? u"true" : u"false", error.message);
    }
}

int apiCase(QCoreApplication& app, const QString& name, QList<QByteArray> answers,
            BenchApiServer::Stream stream, Duration settlePause) {
    RouterosApiClient client;
    client.connectTimeout = 3s;
    client.readTimeout = 3s;
    client.settlePause = settlePause;

    const QByteArray done = BenchApiServer::sentence({"!done"});
    // One ordinary exchange first, so the client's and Qt's own set-up is in "before".
    auto* warm = new BenchApiServer({done, done}, BenchApiServer::Stream::Never, 0, &app);
    auto* server = new BenchApiServer(std::move(answers), stream, kSafetyCap, &app);
    if (!warm->listen() || !server->listen())
        return 2;
    QCoro::waitFor(fetchSession(&client, warm->port()));

    const Bench::Memory before = Bench::memory();
    QElapsedTimer timer;
    timer.start();
    const QString outcome = QCoro::waitFor(fetchSession(&client, server->port()));
    const qint64 elapsed = timer.elapsed();
    const Bench::Memory after = Bench::memory();
    report(name, elapsed, outcome, before, after, server->streamedBytes());
    return 0;
}

QByteArray lengthPrefix(quint32 length) {
    return RouterosWords::encodeLength(length);
}

int apiHugeWordInLogin(QCoreApplication& app) {
    // The login reply's first word announces 0x0FFFFFFF bytes (256 MiB), then zeros follow.
    return apiCase(app, QStringLiteral("API login reply, word of 256 MiB announced"),
                   {lengthPrefix(0x0FFFFFFF)}, BenchApiServer::Stream::AfterLastAnswer, 10ms);
}

int apiOverCapInReply(QCoreApplication& app) {
    // Logged in; the reply row's second word announces one byte over the cap.
    const QByteArray reply =
        BenchApiServer::word("!re") + lengthPrefix(quint32(RouterosApiClient::maxWordLength + 1));
    return apiCase(app, QStringLiteral("API command reply, word of 1 MiB + 1 announced"),
                   {BenchApiServer::sentence({"!done"}), reply},
                   BenchApiServer::Stream::AfterLastAnswer, 10ms);
}

int apiFloodDuringSettle(QCoreApplication& app) {
    // Not a word at all: zeros from the moment of connection, through the client's pause
    // after connecting (its default 600 ms), during which it reads without parsing.
    return apiCase(app, QStringLiteral("API peer streaming from connect (600 ms pause)"), {},
                   BenchApiServer::Stream::FromConnect, 600ms);
}

struct Case {
    const char* id;
    int (*run)(QCoreApplication&);
};

const Case kCases[] = {
    {"status-endless", statusEndless},
    {"status-endless-chunks", statusEndlessChunks},
    {"status-endless-headers", statusEndlessHeaders},
    {"status-endless-interim", statusEndlessInterim},
    {"api-huge-word", apiHugeWordInLogin},
    {"api-over-cap", apiOverCapInReply},
    {"api-flood-on-connect", apiFloodDuringSettle},
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(keepFailure);

    if (argc > 1) {
        for (const Case& c : kCases)
            if (qstrcmp(argv[1], c.id) == 0)
                return c.run(app);
        std::fprintf(stderr, "unknown case %s\n", argv[1]);
        return 2;
    }

    Bench::section(QStringLiteral("Memory bounds (each case in a fresh process)"));
    int failures = 0;
    for (const Case& c : kCases) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(c.id)});
        if (!child.waitForFinished(120'000) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0) {
            child.kill();
            child.waitForFinished(5000);
            Bench::row(QString::fromLatin1(c.id), QStringLiteral("failed"),
                       QStringLiteral("exit code %1").arg(child.exitCode()));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
