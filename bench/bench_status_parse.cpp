// Time of reading the figures from the hotspot's status page: the parse alone on a typical
// page and on pages of the reader's 1 MiB cap, and a whole fetch over loopback.

#include "alloc_counter.h"
#include "bench_servers.h"
#include "bench_support.h"
#include "status_pages.h"

#include "core/utils/routeros_time.h"
#include "data/sources/hotspot_status_parser.h"

#include <QNetworkAccessManager>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;

// The parser lets this class reach its private parse.
class HotspotStatusParserTest {
public:
    static HotspotStatus parse(const QString& page) { return HotspotStatusParser::_parse(page); }
};

namespace {

// The parse writes one debug line: it is formatted as usual, then dropped here.
QtMessageHandler g_previousHandler = nullptr;
void dropDebugLines(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && g_previousHandler)
        g_previousHandler(type, context, message);
}

QCoro::Task<qint64> fetchMany(HotspotStatusParser* parser, QString gateway, int count) {
    qint64 connected = 0;
    for (int i = 0; i < count; ++i)
        connected += (co_await parser->fetch(gateway)).connected ? 1 : 0;
    co_return connected;
}

} // namespace

class BenchStatusParse : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { g_previousHandler = qInstallMessageHandler(dropDebugLines); }
    void cleanupTestCase() { qInstallMessageHandler(g_previousHandler); }

    void parse_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("figures");
        QTest::newRow("typical status page") << StatusPages::typical() << true;
        QTest::newRow("1 MiB page, figures at the end") << StatusPages::figuresAtTheEnd() << true;
        QTest::newRow("1 MiB page, figures without ids") << StatusPages::withoutIds() << true;
        QTest::newRow("1 MiB page, user label on every row")
            << StatusPages::repeatedLabel() << false;
    }
    void parse() {
        QFETCH(QByteArray, body);
        QFETCH(bool, figures);
        const QString page = QString::fromUtf8(body);
        // What is timed must be a parse that finds what the page holds.
        QCOMPARE(HotspotStatusParserTest::parse(page).bytesIn.has_value(), figures);
        QBENCHMARK {
            Bench::keep(HotspotStatusParserTest::parse(page).bytesIn.value_or(0));
        }
    }

    // Pages made to be slow: each repeats what one of the searches stops at.
    void parseHostile_data() {
        QTest::addColumn<QByteArray>("body");
        for (const char* piece : {"utilisateur ",
                                  "utilisateur<",
                                  "<utilisateur ",
                                  "<a utilisateur <",
                                  "utilisateur:<>",
                                  "<input ",
                                  "<input name=\"username\" ",
                                  "name=\"username\" ",
                                  "name=\"username\">",
                                  "1 ",
                                  "1/",
                                  "1.",
                                  "15/01/2024 ",
                                  "1h",
                                  "1h<",
                                  "1 h ",
                                  "1 KiB ",
                                  "id=\"upt1\"",
                                  "<",
                                  " "})
            QTest::newRow(qPrintable(QStringLiteral("1 MiB of \"%1\"").arg(QLatin1String(piece))))
                << StatusPages::repeated(piece);
    }
    void parseHostile() {
        QFETCH(QByteArray, body);
        const QString page = QString::fromUtf8(body);
        QBENCHMARK {
            Bench::keep(HotspotStatusParserTest::parse(page).bytesIn.value_or(0));
        }
    }

    // Heap allocations of one parse, as events per iteration.
    void parseAllocations_data() { parse_data(); }
    void parseAllocations() {
        QFETCH(QByteArray, body);
        if (!AllocCounter::available())
            QSKIP("allocation counting needs glibc");
        const QString page = QString::fromUtf8(body);
        const std::int64_t before = AllocCounter::count();
        Bench::keep(HotspotStatusParserTest::parse(page).bytesIn.value_or(0));
        QTest::setBenchmarkResult(double(AllocCounter::count() - before), QTest::Events);
    }

    // The parse reads each figure's duration text through the RouterOS time parser.
    void routerosTime() {
        const std::optional<QString> uptime = QStringLiteral("1h24m37s");
        QVERIFY(RouterosTime::parse(uptime));
        QBENCHMARK {
            Bench::keep(RouterosTime::parse(uptime).value_or(Duration::zero()).count());
        }
    }

    // Request, loopback, decoding and parse together, as the refresh cycle pays them.
    void fetch_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("typical page over 127.0.0.1") << StatusPages::typical();
        QTest::newRow("1 MiB page over 127.0.0.1, figures at end")
            << StatusPages::figuresAtTheEnd();
    }
    void fetch() {
        QFETCH(QByteArray, body);
        QObject owner;
        BenchPageServer* server = BenchPageServer::page(body, &owner);
        if (!server->listen())
            QSKIP("no local server");
        QNetworkAccessManager http;
        HotspotStatusParser parser(&http);
        parser.requestTimeout = 5s;
        // The first fetch opens the connection that the timed ones reuse.
        QCOMPARE(QCoro::waitFor(fetchMany(&parser, server->gateway(), 1)), 1);
        QBENCHMARK {
            QCOMPARE(QCoro::waitFor(fetchMany(&parser, server->gateway(), 1)), 1);
        }
    }
};

QTEST_GUILESS_MAIN(BenchStatusParse)
#include "bench_status_parse.moc"
