// The socket wait against its own time limit: whichever comes first, the waiting
// coroutine is resumed exactly once and nothing touches a finished wait.
#include "core/utils/socket_connect.h"
#include "core/utils/socket_wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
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

} // namespace

class TestSocketWait : public QObject {
    Q_OBJECT
private slots:
    // The limit runs out while the data is on its way, in two ways taken in turn: a step
    // of the event loop writes the data and then holds the loop past the limit, so that
    // the next step finds the socket readable and the limit due together (the news first);
    // or the peer writes from a timer due with the limit (the limit first). Under
    // AddressSanitizer the first way shows the use after free of a wait whose awaiter
    // goes before the signal's queued delivery (QCoro's own signal wait with a limit).
    void limitAndDataRace() {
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

        int resumed = 0;
        int news = 0;
        constexpr int rounds = 400;
        for (int round = 0; round < rounds; ++round) {
            client.readAll();
            const std::chrono::microseconds limit(1000 + 250 * (round % 5));
            QTimer writer;
            writer.setSingleShot(true);
            writer.setTimerType(Qt::PreciseTimer);
            if (round % 2 == 0) {
                connect(&writer, &QTimer::timeout, peer.get(), [&write, limit] {
                    write();
                    QThread::usleep(limit.count() + 300);
                });
                writer.start(0);
            } else {
                connect(&writer, &QTimer::timeout, peer.get(), write);
                writer.start(std::chrono::milliseconds(1 + round % 3 / 2));
            }
            if (QCoro::waitFor(waitOnce(&client, limit, &resumed)))
                ++news;
            if (client.bytesAvailable() == 0) { // the round's byte, before the next round
                QEventLoop loop;
                connect(&client, &QIODevice::readyRead, &loop, &QEventLoop::quit);
                QTimer::singleShot(5000, &loop, &QEventLoop::quit);
                loop.exec();
                QVERIFY(client.bytesAvailable() > 0);
            }
        }
        QCOMPARE(resumed, rounds);
        QTest::qWait(20); // a stray resumption still posted would run now
        QCOMPARE(resumed, rounds);
        // Both outcomes come up; how often each is up to the scheduler.
        QVERIFY2(news > 0 && news < rounds, qPrintable(QString::number(news)));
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
