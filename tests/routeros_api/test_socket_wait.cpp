// The socket wait against its own time limit: whichever comes first, the waiting
// coroutine is resumed exactly once and nothing touches a finished wait.
#include "core/utils/socket_connect.h"
#include "core/utils/socket_wait.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <QCoroTask>

using namespace std::chrono_literals;

namespace {

QCoro::Task<bool> waitOnce(QAbstractSocket* socket, Duration limit, int* resumed) {
    SocketWait wait(socket, limit);
    const bool news = co_await wait;
    ++*resumed;
    co_return news;
}

enum Order { LimitFirst, NewsFirst, Together };

// Counts turns of the event loop, each at least 5 ms apart: past every limit a round uses.
class EventLoopTurns {
public:
    EventLoopTurns() {
        QObject::connect(&_timer, &QTimer::timeout, [this] { ++_count; });
        _timer.start(5);
    }
    int count() const { return _count; }

private:
    QTimer _timer;
    int _count = 0;
};

} // namespace

class TestSocketWait : public QObject {
    Q_OBJECT
private slots:
    // The limit and the news of the socket in each order, and due in the same turn of the
    // event loop: the waiting coroutine is resumed exactly once, and nothing touches a
    // finished wait when the other comes after it. Each case is made to happen, not left to
    // the scheduler: a step of the event loop that holds the loop past the limit makes the
    // limit due, after writing the data when both are to be due together. Under
    // AddressSanitizer "due together" shows the use after free of a wait whose awaiter goes
    // before the signal's queued delivery (QCoro's own signal wait with a limit).
    void limitAndData_data() {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("news"); // -1: either
        QTest::newRow("limit, then the news") << int(LimitFirst) << 0;
        QTest::newRow("the news long before the limit") << int(NewsFirst) << 1;
        QTest::newRow("due together") << int(Together) << -1;
    }
    void limitAndData() {
        QFETCH(int, order);
        QFETCH(int, news);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(client.waitForConnected(5000));
        QTRY_VERIFY(server.hasPendingConnections());
        std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
        const auto write = [&peer] {
            peer->write("x");
            peer->flush();
        };

        // A few limits, so that the limit's timer is a precise one and a coarse one.
        for (int round = 0; round < 10; ++round) {
            client.readAll();
            const std::chrono::microseconds limit(1000 + 250 * (round % 5));
            int resumed = 0;
            QTimer step;
            step.setSingleShot(true);
            if (order == NewsFirst) {
                // The limit cannot come first: the data is there at the wait's first turn.
                connect(&step, &QTimer::timeout, peer.get(), write);
                step.start(0);
            } else {
                connect(&step, &QTimer::timeout, peer.get(), [&write, order, limit] {
                    if (order == Together)
                        write();
                    QThread::usleep(limit.count() + 300);
                });
                step.start(0);
            }
            const Duration wait = order == NewsFirst ? Duration(std::chrono::hours(1)) : limit;
            const bool gotNews = QCoro::waitFor(waitOnce(&client, wait, &resumed));
            QCOMPARE(resumed, 1);
            if (news >= 0)
                QCOMPARE(gotNews, bool(news));
            // The other one comes now: the round's byte is written (when it was not) and
            // read, and the loop runs past the limit.
            if (order == LimitFirst)
                write();
            if (client.bytesAvailable() == 0)
                QVERIFY(QTest::qWaitFor([&client] { return client.bytesAvailable() > 0; }));
            const EventLoopTurns turns;
            QVERIFY(QTest::qWaitFor([&turns] { return turns.count() >= 3; }));
            QCOMPARE(resumed, 1);
        }
    }

    // The pause ends on the news of a socket when there is some, and never before its
    // limit when there is none.
    void pauseNeverEndsEarly() {
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer timer;
            timer.start();
            QCoro::waitFor(preciseSleep(15ms));
            QVERIFY2(timer.nsecsElapsed() >= 15'000'000, qPrintable(QString::number(i)));
        }
    }

    void connectWithinTellsRefusedFromConnected() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QTcpSocket good;
        QVERIFY(QCoro::waitFor(
            connectWithin(&good, QStringLiteral("127.0.0.1"), server.serverPort(), 5s)));
        const quint16 closed = server.serverPort();
        server.close();
        QTcpSocket refused;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!QCoro::waitFor(connectWithin(&refused, QStringLiteral("127.0.0.1"), closed, 5s)));
        QCOMPARE(refused.error(), QAbstractSocket::ConnectionRefusedError);
        QVERIFY(timer.elapsed() < 3000);
    }
};

QTEST_GUILESS_MAIN(TestSocketWait)
#include "test_socket_wait.moc"
