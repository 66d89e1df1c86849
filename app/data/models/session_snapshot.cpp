#include "data/models/session_snapshot.h"

#include <algorithm>

using namespace std::chrono;

std::optional<double> SessionSnapshot::usagePercent() const {
    if (!uptime || !sessionTimeLeft)
        return std::nullopt;
    const qint64 used = duration_cast<seconds>(*uptime).count();
    const qint64 left = duration_cast<seconds>(*sessionTimeLeft).count();
    const qint64 total = used + left;
    if (total <= 0)
        return std::nullopt;
    return std::clamp(double(used) / double(total) * 100.0, 0.0, 100.0);
}

std::optional<Duration> SessionSnapshot::timeToExpiry(const QDateTime& now) const {
    if (!expiresAt)
        return std::nullopt;
    const Duration difference = milliseconds(now.msecsTo(*expiresAt));
    return std::max(difference, Duration::zero());
}

std::optional<Duration> SessionSnapshot::effectiveTimeLeft(const QDateTime& now) const {
    if (profile && profile->trimmed().toLower() == QLatin1String("default"))
        return timeToExpiry(now);
    if (sessionTimeLeft)
        return sessionTimeLeft;
    return timeToExpiry(now);
}

bool SessionSnapshot::timeUnlimited() const {
    return connected && !sessionTimeLeft && !timeLeftFrozen && !limitUptime && !expiresAt;
}
