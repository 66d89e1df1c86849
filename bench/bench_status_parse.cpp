// Time of reading the figures from the hotspot's status page: the parse alone on a typical
// page and on pages of the reader's 1 MiB cap, and a whole fetch over loopback.

#include "alloc_counter.h"
#include "bench_servers.h"
#include "bench_support.h"
#include "status_pages.h"

#include "core/utils/routeros_time.h"
#include "data/sources/hotspot_status_parser.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;

// The parser lets this class reach its private parse.
class HotspotStatusParserTest {
public:
    static HotspotStatus parse(const QString& page) { return HotspotStatusParser::_parse(page); }
};

namespace {

// The parse writes one debug line; it is formatted as usual but not printed.
void discardMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

QString describe(const HotspotStatus& status) {
    const auto seconds = [](const std::optional<Duration>& d) {
        return d ? QString::number(std::chrono::duration_cast<std::chrono::seconds>(*d).count())
                 : QStringLiteral("-");
    };
    return QStringLiteral("uptime %1 s, left %2 s, in %3, user %4")
        .arg(seconds(status.uptime), seconds(status.timeLeft),
             status.bytesIn ? QString::number(*status.bytesIn) : QStringLiteral("-"),
             status.user.value_or(QStringLiteral("-")));
}

void parseRow(const QString& name, const QByteArray& body) {
    using namespace Bench;
    const QString page = QString::fromUtf8(body);
    const HotspotStatus status = HotspotStatusParserTest::parse(page);
    const double ns = nanosecondsPerOperation(
        [&] { keep(HotspotStatusParserTest::parse(page).bytesIn.value_or(0)); }, 1);
    QString note = QStringLiteral("%1 bytes; %2").arg(body.size()).arg(describe(status));
    if (AllocCounter::available()) {
        const std::int64_t before = AllocCounter::count();
        keep(HotspotStatusParserTest::parse(page).bytesIn.value_or(0));
        note += QStringLiteral("; %1 allocations").arg(AllocCounter::count() - before);
    }
    row(name, nanoseconds(ns), note);
}

QCoro::Task<qint64> fetchMany(HotspotStatusParser* parser, QString gateway, int count) {
    qint64 connected = 0;
    for (int i = 0; i < count; ++i)
        connected += (co_await parser->fetch(gateway)).connected ? 1 : 0;
    co_return connected;
}

} // namespace

int main(int argc, char** argv) {
    using namespace Bench;
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(discardMessage);

    section(QStringLiteral("HotspotStatusParser (parse: the page text in, figures out)"));
    parseRow(QStringLiteral("parse, typical status page"), StatusPages::typical());
    parseRow(QStringLiteral("parse, 1 MiB page, figures at the end"),
             StatusPages::figuresAtTheEnd());
    parseRow(QStringLiteral("parse, 1 MiB page, figures without ids"), StatusPages::withoutIds());
    parseRow(QStringLiteral("parse, 1 MiB page, user label on every row"),
             StatusPages::repeatedLabel());

    // The parse reads each figure's duration text through the RouterOS time parser.
    const std::optional<QString> uptimeText = QStringLiteral("1h24m37s");
    QString note = QStringLiteral("per call, one of the typical page's figures");
    if (AllocCounter::available()) {
        const std::int64_t before = AllocCounter::count();
        keep(RouterosTime::parse(uptimeText).value_or(Duration::zero()).count());
        note += QStringLiteral("; %1 allocations").arg(AllocCounter::count() - before);
    }
    row(QStringLiteral("RouterosTime::parse(\"1h24m37s\")"),
        nanoseconds(nanosecondsPerOperation(
            [&] { keep(RouterosTime::parse(uptimeText).value_or(Duration::zero()).count()); }, 1)),
        note);

    // Request, loopback, decoding and parse together, as the refresh cycle pays them.
    QNetworkAccessManager http;
    HotspotStatusParser parser(&http);
    parser.requestTimeout = 5s;
    const struct {
        QString name;
        QByteArray body;
        int count;
    } fetches[] = {
        {QStringLiteral("fetch over 127.0.0.1, typical page"), StatusPages::typical(), 200},
        {QStringLiteral("fetch over 127.0.0.1, 1 MiB page, figures at end"),
         StatusPages::figuresAtTheEnd(), 20},
    };
    for (const auto& f : fetches) {
        BenchPageServer* server = BenchPageServer::page(f.body, &app);
        if (!server->listen()) {
            row(f.name, QStringLiteral("n/a"), QStringLiteral("no local server"));
            continue;
        }
        QCoro::waitFor(fetchMany(&parser, server->gateway(), 1)); // connection, first use
        QElapsedTimer timer;
        timer.start();
        const qint64 connected = QCoro::waitFor(fetchMany(&parser, server->gateway(), f.count));
        const double ns = double(timer.nsecsElapsed()) / f.count;
        row(f.name, nanoseconds(ns),
            QStringLiteral("mean of %1 fetches, %2 read as connected").arg(f.count).arg(connected));
    }
    return 0;
}
