#include "history/voucher_pace.h"

#include "history/history_store.h"

#include <algorithm>

VoucherPace VoucherPaceEstimator::estimate(HistoryStore& store, const HistorySession& current,
                                           const QDateTime& now) const {
    VoucherPace pace;
    // The voucher's sessions: this one and those before it with the same account and plan,
    // back to the last one that ended with its voucher (an earlier voucher of the same plan).
    qint64 bytes = current.bytesReceived + current.bytesSent;
    qint64 used = current.secondsUsed;
    for (const HistorySession& session : store.sessionsOf(current.account, current.plan, 100)) {
        if (session.id == current.id || session.start >= current.start)
            continue;
        if (session.endReason == SessionEnd::UsedUp || session.endReason == SessionEnd::Expired)
            break;
        bytes += session.bytesReceived + session.bytesSent;
        used += session.secondsUsed;
    }
    if (used < minimumSeconds)
        return pace;
    const double perSecond = double(bytes) / double(used);
    pace.bytesPerHour = perSecond * 3600.0;

    // The recent pace: the current session's last slots, against the usual pace of the
    // voucher's use before them.
    qint64 recentUsed = 0;
    if (current.id > 0) {
        for (const HistorySlot& slot : store.slotsOf(current.id, now.addSecs(-recentSeconds))) {
            pace.recentBytes += slot.bytesReceived + slot.bytesSent;
            recentUsed += slot.secondsUsed;
        }
    }
    if (recentUsed > 0 && used - recentUsed >= minimumSeconds) {
        pace.recentBytesPerHour = double(pace.recentBytes) / double(recentUsed) * 3600.0;
        pace.usualBytesPerHour =
            double(bytes - pace.recentBytes) / double(used - recentUsed) * 3600.0;
    }

    const auto earliest = [&](const QDateTime& when, VoucherPace::Limit limit) {
        if (!pace.lastsUntil || when < *pace.lastsUntil) {
            pace.lastsUntil = when;
            pace.limit = limit;
        }
    };
    if (current.limitBytesTotal && perSecond > 0) {
        const qint64 left = std::max<qint64>(0, *current.limitBytesTotal - bytes);
        earliest(now.addSecs(qint64(double(left) / perSecond)), VoucherPace::Limit::Data);
    }
    if (current.secondsLeft)
        earliest(now.addSecs(*current.secondsLeft), VoucherPace::Limit::Time);
    if (current.expiresAt)
        earliest(*current.expiresAt, VoucherPace::Limit::Validity);
    return pace;
}

bool VoucherPaceEstimator::isMuchFaster(const VoucherPace& pace) const {
    return pace.usualBytesPerHour && pace.recentBytesPerHour && *pace.usualBytesPerHour > 0 &&
           pace.recentBytes >= alertMinimumBytes &&
           *pace.recentBytesPerHour >= alertFactor * *pace.usualBytesPerHour;
}
