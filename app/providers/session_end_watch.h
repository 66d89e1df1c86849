#pragma once

#include "core/utils/duration.h"
#include "data/models/session_snapshot.h"

#include <QDateTime>

#include <optional>

// Tells a voucher that ran out between two readings from a session that merely went. The
// router removes a session the moment its time or data is used up, so the reading that
// would show 0 never comes: a session read with less time left (or less data) than the
// time since could use, and gone at the next reading, ran out.
class SessionEndWatch {
public:
    // A reading that shows the session, taken at `at`.
    void sessionRead(const SessionSnapshot& reading, const QDateTime& at);
    // A reading without the session at `at`: whether the session last read ran out by
    // then. The time since is taken as at least one poll period, the time the next reading
    // may lag behind a removal.
    bool ranOut(const QDateTime& at, Duration pollInterval) const;
    // The session last read, if any.
    const std::optional<SessionSnapshot>& lastRead() const { return _last; }
    void reset();

    // The most bytes a second a profile's rate limit lets through, up and down together
    // ("2M/4M" and RouterOS's longer forms; k, M, G are powers of 1000); absent when the
    // text names no rate.
    static std::optional<double> rateLimitBytesPerSecond(const QString& rateLimit);

private:
    std::optional<SessionSnapshot> _last;
    QDateTime _lastAt;
    // The traffic between the last two readings of one session, in bytes a second.
    std::optional<double> _observedRate;
};
