#pragma once

#include <QString>
#include <QtGlobal>

// Where and as whom the RouterOS API is reached: the router's host, the API's TCP port and
// the zone's API account. Every call of the API client takes one; the client keeps none.
struct RouterosTarget {
    static constexpr quint16 defaultPort = 8728;

    QString host;
    quint16 port = defaultPort;
    QString user;
    QString password;

    // The API is asked only with a whole account; white space alone is none.
    bool hasAccount() const { return !user.trimmed().isEmpty() && !password.trimmed().isEmpty(); }

    // The host a gateway text names: it may carry the hotspot pages' port
    // ("127.0.0.1:8080"), while the API listens on its own port of the same host.
    static QString hostOf(const QString& gateway);

    bool operator==(const RouterosTarget&) const = default;
};
