#pragma once

#include "core/utils/duration.h"

#include <QHostAddress>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

// Finds the local IPv4 address that faces the zone's gateway: first among the
// interfaces' addresses (same /24), then from a short TCP connection to the gateway.
class NetworkInfo {
public:
    NetworkInfo() = delete;

    // The local address facing `gateway` in dotted-decimal text, or absent. Never fails.
    static QCoro::Task<std::optional<QString>> localIpForGateway(QString gateway);
    // True when both texts are IPv4 addresses whose first three bytes are equal.
    static bool isSameIpv4Subnet(const QString& a, const QString& b);

    // Strict dotted-decimal IPv4 (four decimal numbers 0-255), absent otherwise.
    static std::optional<QHostAddress> parseIpv4(const QString& text);
    // Whether the local end of the fallback connection can stand for this computer.
    static bool isUsableLocalAddress(const QHostAddress& local, const QString& gateway);

    // Every interface's addresses, interfaces in the platform's order; replaceable for tests.
    using AddressLister = std::function<QList<QHostAddress>()>;
    static void setAddressLister(AddressLister lister); // empty restores the platform's
    static QList<QHostAddress> platformAddresses();

    // The fallback: the local end of a short TCP connection to the gateway. Replaceable, so
    // that tests of the scan never open a connection to an address off this machine.
    using SocketFallback = std::function<QCoro::Task<std::optional<QString>>(QString gateway)>;
    static void setSocketFallback(SocketFallback fallback); // empty restores the real one
    static QCoro::Task<std::optional<QString>> socketFallback(QString gateway);

    // The fallback connection; tests point it at a local port and shorten the wait.
    static inline quint16 fallbackPort = 80;
    static inline Duration fallbackTimeout = std::chrono::seconds(3);
};
