#include "core/utils/network_info.h"

#include <QNetworkInterface>
#include <QRegularExpression>
#include <QTcpSocket>

#include "core/utils/socket_connect.h"

#include <memory>

namespace {

NetworkInfo::AddressLister& lister() {
    static NetworkInfo::AddressLister current;
    return current;
}

NetworkInfo::SocketFallback& fallback() {
    static NetworkInfo::SocketFallback current;
    return current;
}

struct AbortAndDelete {
    void operator()(QTcpSocket* socket) const {
        socket->abort();
        socket->deleteLater();
    }
};

} // namespace

void NetworkInfo::setSocketFallback(SocketFallback socketFallback) {
    fallback() = std::move(socketFallback);
}

void NetworkInfo::setAddressLister(AddressLister addressLister) {
    lister() = std::move(addressLister);
}

QList<QHostAddress> NetworkInfo::platformAddresses() {
    QList<QHostAddress> addresses;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& networkInterface : interfaces)
        for (const QNetworkAddressEntry& entry : networkInterface.addressEntries())
            addresses.append(entry.ip());
    return addresses;
}

std::optional<QHostAddress> NetworkInfo::parseIpv4(const QString& text) {
    // QHostAddress alone would also take "1.2.3", "0x7f.0.0.1" or octal parts.
    static const QRegularExpression dotted(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const auto match = dotted.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    quint32 value = 0;
    for (int i = 1; i <= 4; ++i) {
        const uint part = match.capturedView(i).toUInt();
        if (part > 255)
            return std::nullopt;
        value = (value << 8) | part;
    }
    return QHostAddress(value);
}

bool NetworkInfo::isSameIpv4Subnet(const QString& a, const QString& b) {
    const auto first = parseIpv4(a);
    const auto second = parseIpv4(b);
    if (!first || !second)
        return false;
    return (first->toIPv4Address() >> 8) == (second->toIPv4Address() >> 8);
}

bool NetworkInfo::isUsableLocalAddress(const QHostAddress& local, const QString& gateway) {
    return local.protocol() == QAbstractSocket::IPv4Protocol && !local.isLoopback() &&
           !local.isMulticast() && local.toString() != gateway;
}

QCoro::Task<std::optional<QString>> NetworkInfo::localIpForGateway(QString gateway) {
    if (!parseIpv4(gateway))
        co_return std::nullopt;

    const QList<QHostAddress> addresses = lister() ? lister()() : platformAddresses();
    for (const QHostAddress& address : addresses) {
        if (address.isLoopback() || address.isLinkLocal())
            continue;
        const QString text = address.toString();
        if (isSameIpv4Subnet(text, gateway))
            co_return text;
    }

    // Nothing in the gateway's /24: ask the system which address it would use.
    // (No conditional expression around co_await: GCC 12 miscompiles it.)
    if (fallback())
        co_return co_await fallback()(gateway);
    co_return co_await socketFallback(gateway);
}

QCoro::Task<std::optional<QString>> NetworkInfo::socketFallback(QString gateway) {
    std::unique_ptr<QTcpSocket, AbortAndDelete> socket(new QTcpSocket);
    // Whatever the gateway sends is read and dropped, so nothing is left pending.
    QObject::connect(socket.get(), &QIODevice::readyRead, socket.get(),
                     [s = socket.get()] { s->readAll(); });
    const bool connected =
        co_await connectWithin(socket.get(), gateway, fallbackPort, fallbackTimeout);
    if (!connected)
        co_return std::nullopt;
    const QHostAddress local = socket->localAddress();
    if (!isUsableLocalAddress(local, gateway))
        co_return std::nullopt;
    co_return local.toString();
}
