#pragma once

#include "core/utils/clock.h"
#include "core/utils/duration.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One reading of the hotspot session, from the RouterOS API ("rest") or from the
// hotspot's status page ("html"). A figure the source did not give is absent, never zero.
// Across the QML boundary it is a value with the figures below: an absent figure is
// undefined there, durations are seconds.
struct SessionSnapshot {
    Q_GADGET
    QML_VALUE_TYPE(sessionSnapshot)
    QML_UNCREATABLE("read from the session monitor")
    Q_PROPERTY(bool connected MEMBER connected)
    Q_PROPERTY(QString source MEMBER source)
    Q_PROPERTY(QVariant user READ _userShown)
    Q_PROPERTY(QVariant uptime READ _uptimeShown)
    Q_PROPERTY(QVariant bytesIn READ _bytesInShown)
    Q_PROPERTY(QVariant profile READ _profileShown)
    Q_PROPERTY(QVariant expiresAt READ _expiresAtShown)
    Q_PROPERTY(QVariant usagePercent READ _usagePercentShown)
    Q_PROPERTY(QVariant effectiveTimeLeft READ _effectiveTimeLeftShown)

public:
    bool connected = false;
    std::optional<QString> user;
    std::optional<Duration> uptime;
    std::optional<Duration> sessionTimeLeft;
    std::optional<Duration> idleTime;
    // The router's counters: bytes-in came from the client, bytes-out went to it.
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
    // The router gave a time left that had stopped moving, and it was dropped: there is a
    // limit, only its figure is unknown.
    bool timeLeftFrozen = false;

    // Share of the time allowance used, 0 to 100, from the router's own time left.
    std::optional<double> usagePercent() const;
    // Time until the voucher expires; zero once it has passed.
    std::optional<Duration> timeToExpiry(const QDateTime& now = Clock::now()) const;
    // The time left the screens show: the expiry for the "default" profile, else the
    // router's time left, else the expiry.
    std::optional<Duration> effectiveTimeLeft(const QDateTime& now = Clock::now()) const;
    // An active session with no limit in time at all (a member without time limit): no
    // time left, no time allowance, no expiry date.
    bool timeUnlimited() const;
    // The counters as this computer sees them: the router's bytes-in is what the computer
    // sent, its bytes-out what the computer received.
    std::optional<qint64> bytesReceived() const { return bytesOut; }
    std::optional<qint64> bytesSent() const { return bytesIn; }

    bool operator==(const SessionSnapshot&) const = default;

private:
    QVariant _userShown() const { return _shown(user); }
    QVariant _uptimeShown() const { return _shown(uptime); }
    QVariant _bytesInShown() const { return _shown(bytesIn); }
    QVariant _profileShown() const { return _shown(profile); }
    QVariant _expiresAtShown() const { return _shown(expiresAt); }
    QVariant _usagePercentShown() const { return _shown(usagePercent()); }
    QVariant _effectiveTimeLeftShown() const { return _shown(effectiveTimeLeft()); }

    template <typename T> static QVariant _shown(const std::optional<T>& value) {
        return value ? QVariant::fromValue(*value) : QVariant();
    }
    static QVariant _shown(const std::optional<Duration>& value) {
        return value ? QVariant(std::chrono::duration<double>(*value).count()) : QVariant();
    }
};
