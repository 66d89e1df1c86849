/*
 * Checks how a local address is chosen for a gateway: the listed interface addresses are scanned
 * first, and a socket connection to the gateway is the fallback when none of them fits. The tests
 * steer both stages through static hooks and settings of NetworkInfo, replacing the address list,
 * the fallback, its port or its time limit. Those settings outlive a test, so init and cleanup run
 * around each one to keep it from affecting the next.
 */
#include "core/utils/network_info.h"

#include "unanswered_port.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>

#include <QCoroTask>

using namespace std::chrono_literals;

namespace {

QList<QHostAddress> addresses(const QStringList& texts) {
    QList<QHostAddress> list;
    for (const QString& text : texts)
        list.append(QHostAddress(text));
    return list;
}

// A coroutine without a suspension point: it gives the replaced fallback the Task type it must
// return, already finished and holding no address.
QCoro::Task<std::optional<QString>> noAddress() {
    co_return std::nullopt;
}

} // namespace

class TestNetworkInfo : public QObject {
    Q_OBJECT

private:
    // Counts calls of the installed lister: 0 proves that a gateway was turned down before the
    // scan, 1 that the scan ran once.
    int _listings = 0;

    void useAddresses(const QStringList& texts) {
        // Converted once and captured by value, since the lister is called after this method has
        // returned.
        const QList<QHostAddress> list = addresses(texts);
        NetworkInfo::setAddressLister([this, list] {
            ++_listings;
            return list;
        });
    }

private slots:
    void init() {
        _listings = 0;
        NetworkInfo::fallbackTimeout = 1s;
    }
    // QtTest calls this after a failed test too. The installed callables must go: interfaceScan's
    // fallback refers to a local list that no longer exists once that test returns.
    void cleanup() {
        NetworkInfo::setAddressLister({});
        NetworkInfo::setSocketFallback({});
        NetworkInfo::fallbackPort = 80;
        NetworkInfo::fallbackTimeout = 3s;
    }

    void isSameIpv4Subnet_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("same /24") << "192.168.88.254"
                                  << "192.168.88.1" << true;
        QTest::newRow("third byte differs") << "192.168.89.1"
                                            << "192.168.88.1" << false;
        QTest::newRow("same /16 only") << "10.1.2.3"
                                       << "10.1.0.1" << false;
        QTest::newRow("first byte differs") << "11.1.2.3"
                                            << "10.1.2.3" << false;
        QTest::newRow("IPv6") << "fe80::1"
                              << "192.168.88.1" << false;
        // The embedded IPv4 address does lie in the same /24, but the IPv6 spelling is still no
        // match.
        QTest::newRow("mapped IPv6") << "::ffff:192.168.88.2"
                                     << "192.168.88.1" << false;
        QTest::newRow("not an address") << "router.local"
                                        << "192.168.88.1" << false;
        QTest::newRow("empty") << ""
                               << "192.168.88.1" << false;
        QTest::newRow("three parts") << "192.168.88"
                                     << "192.168.0.88" << false;
        QTest::newRow("part above 255") << "192.168.88.256"
                                        << "192.168.88.1" << false;
        // Read as octal, 010 would be 8 and the subnets would differ; read as decimal it is 10 and
        // both are in 10.1.1.
        QTest::newRow("leading zeros are decimal") << "010.1.1.5"
                                                   << "10.1.1.1" << true;
        QTest::newRow("hexadecimal part") << "0x0a.1.1.5"
                                          << "10.1.1.1" << false;
    }
    void isSameIpv4Subnet() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(NetworkInfo::isSameIpv4Subnet(a, b), same);
        // Swapping the arguments must not change the answer, so each odd spelling is tried on both
        // sides.
        QCOMPARE(NetworkInfo::isSameIpv4Subnet(b, a), same);
    }

    void gatewayNotIpv4LooksNoFurther_data() {
        QTest::addColumn<QString>("gateway");
        QTest::newRow("IPv6") << "::1";
        QTest::newRow("host name") << "localhost";
        QTest::newRow("empty") << "";
        QTest::newRow("with port") << "127.0.0.1:8080";
    }
    void gatewayNotIpv4LooksNoFurther() {
        QFETCH(QString, gateway);
        useAddresses({"127.0.0.5"});
        // A real listener on the fallback port: if the fallback ran after all, its connection
        // would be left pending here.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        NetworkInfo::fallbackPort = server.serverPort();
        QCOMPARE(QCoro::waitFor(NetworkInfo::localIpForGateway(gateway)), std::nullopt);
        QCOMPARE(_listings, 0);
        QVERIFY(!server.hasPendingConnections());
    }

    void interfaceScan_data() {
        QTest::addColumn<QStringList>("local");
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<QString>("found");
        QTest::newRow("second interface matches")
            << QStringList{"10.0.0.5", "192.168.88.23"} << "192.168.88.1"
            << "192.168.88.23";
        QTest::newRow("first listed wins")
            << QStringList{"192.168.88.40", "192.168.88.23"} << "192.168.88.1"
            << "192.168.88.40";
        QTest::newRow("IPv6 before the match")
            << QStringList{"2001:db8::5", "192.168.88.23"} << "192.168.88.1"
            << "192.168.88.23";
        QTest::newRow("link-local skipped")
            << QStringList{"169.254.7.9", "169.254.7.10"} << "169.254.7.1" << QString();
        // The address and the gateway share 127.0.0, so only the loopback rule can turn this one
        // down.
        QTest::newRow("loopback skipped") << QStringList{"127.0.0.9"} << "127.0.0.1" << QString();
        QTest::newRow("same /16 is no match") << QStringList{"10.1.2.3"} << "10.1.0.1" << QString();
        QTest::newRow("no interfaces") << QStringList{} << "192.168.88.1" << QString();
    }
    void interfaceScan() {
        QFETCH(QStringList, local);
        QFETCH(QString, gateway);
        QFETCH(QString, found);
        useAddresses(local);
        // An unmatched scan ends in the fallback, stood in for here: these gateways are off
        // this machine and must never be connected to.
        QStringList fallbacks;
        NetworkInfo::setSocketFallback([&fallbacks](QString target) {
            fallbacks.append(target);
            return noAddress();
        });
        const auto result = QCoro::waitFor(NetworkInfo::localIpForGateway(gateway));
        QCOMPARE(result.value_or(QString()), found);
        QCOMPARE(_listings, 1);
        // A match must leave the fallback untouched; without one it is called exactly once, with
        // the gateway text unchanged.
        QCOMPARE(fallbacks, found.isEmpty() ? QStringList{gateway} : QStringList{});
    }

    // Through loopback the connection's own end is a loopback address, here the gateway's
    // own: the fallback connects, then refuses that answer.
    void socketFallbackRefusesLoopbackAnswer() {
        useAddresses({"10.9.9.9"});
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        NetworkInfo::fallbackPort = server.serverPort();
        int accepted = 0;
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++accepted;
                socket->write("HTTP/1.0 400 Bad Request\r\n\r\n"); // read and dropped
            }
        });
        QCOMPARE(QCoro::waitFor(NetworkInfo::localIpForGateway(QStringLiteral("127.0.0.1"))),
                 std::nullopt);
        // Retried through the event loop, because the server may handle the connection only after
        // the client already has its answer.
        QTRY_COMPARE(accepted, 1);
    }

    void socketFallbackGivesUpAfterItsTimeLimit() {
        useAddresses({});
        UnansweredPort silent;
        NetworkInfo::fallbackPort = silent.port();
        NetworkInfo::fallbackTimeout = 200ms;
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(QCoro::waitFor(NetworkInfo::localIpForGateway(QStringLiteral("127.0.0.1"))),
                 std::nullopt);
        // Five percent off 200 ms is 190 ms; the bound of 180 leaves a little more room while
        // still proving that the limit was waited for.
        QVERIFY2(timer.elapsed() >= 180,
                 qPrintable(QString::number(timer.elapsed()))); // coarse timers may fire 5% early
    }

    void usableLocalAddress_data() {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<bool>("usable");
        QTest::newRow("private address") << "10.5.50.7"
                                         << "10.5.50.1" << true;
        QTest::newRow("other subnet") << "172.16.0.4"
                                      << "10.5.50.1" << true;
        QTest::newRow("the gateway itself") << "10.5.50.1"
                                            << "10.5.50.1" << false;
        QTest::newRow("loopback") << "127.0.0.1"
                                  << "10.5.50.1" << false;
        QTest::newRow("multicast") << "224.0.0.1"
                                   << "10.5.50.1" << false;
        QTest::newRow("IPv6") << "2001:db8::1"
                              << "10.5.50.1" << false;
    }
    void usableLocalAddress() {
        QFETCH(QString, local);
        QFETCH(QString, gateway);
        QFETCH(bool, usable);
        QCOMPARE(NetworkInfo::isUsableLocalAddress(QHostAddress(local), gateway), usable);
    }
};

// A QCoreApplication suffices: sockets, timers and coroutines need an event loop but no GUI.
QTEST_GUILESS_MAIN(TestNetworkInfo)
#include "test_network_info.moc"
