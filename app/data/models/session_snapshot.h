#pragma once

#include "core/utils/clock.h"
#include "core/utils/duration.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One reading of the hotspot session, from the RouterOS API ("rest") or from the
// hotspot's status page ("html"). A figure the source did not give is absent, never zero.
struct SessionSnapshot {
    bool connected = false;
    std::optional<QString> user;
    std::optional<Duration> uptime;
    std::optional<Duration> sessionTimeLeft;
    std::optional<Duration> idleTime;
    std::optional<qint64> bytesIn;
    std::optional<qint64> bytesOut;
    std::optional<QString> address;
    std::optional<QString> macAddress;
    std::optional<QString> loginBy;
    std::optional<QString> profile;
    std::optional<QString> rateLimit;
    std::optional<qint64> limitBytesTotal;
    std::optional<Duration> limitUptime;
    std::optional<QDateTime> expiresAt;
    QString source;

    // Share of the time allowance used, 0 to 100, from the router's own time left.
    std::optional<double> usagePercent() const;
    // Time until the voucher expires; zero once it has passed.
    std::optional<Duration> timeToExpiry(const QDateTime& now = Clock::now()) const;
    // The time left the screens show: the expiry for the "default" profile, else the
    // router's time left, else the expiry.
    std::optional<Duration> effectiveTimeLeft(const QDateTime& now = Clock::now()) const;

    bool operator==(const SessionSnapshot&) const = default;
};
