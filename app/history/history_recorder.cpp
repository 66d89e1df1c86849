#include "history/history_recorder.h"

#include "history/history_store.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

qint64 seconds(Duration duration) {
    return std::chrono::duration_cast<std::chrono::seconds>(duration).count();
}

QDateTime slotStart(const QDateTime& now) {
    const qint64 slotMs = HistoryRecorder::kSlotSeconds * 1000;
    const qint64 ms = now.toMSecsSinceEpoch();
    return QDateTime::fromMSecsSinceEpoch(ms - ms % slotMs);
}

} // namespace

HistoryRecorder::HistoryRecorder(HistoryStore* store, QObject* parent)
    : QObject(parent), _store(store) {}

void HistoryRecorder::recordReading(const SessionSnapshot& snapshot, std::optional<bool> isVoucher,
                                    bool voucherEnded, const QDateTime& now) {
    _foldOnce(now);
    const bool active = snapshot.connected && snapshot.user && !snapshot.user->isEmpty();
    if (!active) {
        if (_current) {
            SessionEnd reason = SessionEnd::Dropped;
            if (voucherEnded)
                reason = _current->expiresAt && *_current->expiresAt <= now ? SessionEnd::Expired
                                                                            : SessionEnd::UsedUp;
            // The router's figures stopped at the last reading; a time left that ran out
            // before now ends it earlier still.
            QDateTime at = _current->lastSeen;
            if (_current->secondsLeft && at.addSecs(*_current->secondsLeft) <= now)
                at = at.addSecs(*_current->secondsLeft);
            _end(reason, at);
        }
        _lookedForOpen = true;
        return;
    }

    // Not known to be a member account: kept masked, as a voucher would be.
    const bool voucher = isVoucher.value_or(true);
    const QString account = voucher ? maskVoucher(*snapshot.user) : *snapshot.user;
    const QString plan = snapshot.profile.value_or(QString());
    const QDateTime start = snapshot.uptime ? now.addSecs(-seconds(*snapshot.uptime)) : now;
    const qint64 uptime = snapshot.uptime ? seconds(*snapshot.uptime) : 0;
    // The same session while its uptime runs on and it began before it was last seen; the
    // status page may give no plan and no uptime where the API gives both.
    const auto sameSession = [&](const HistorySession& session) {
        return (session.account == account || session.account == maskVoucher(account)) &&
               (plan.isEmpty() || session.plan.isEmpty() || session.plan == plan) &&
               uptime + kSameStartSeconds >= session.secondsUsed &&
               session.lastSeen.secsTo(start) <= kSameStartSeconds;
    };

    if (!_current && !_lookedForOpen) {
        // A session left open by an earlier run.
        _lookedForOpen = true;
        if (std::optional<HistorySession> open = _store->openSession()) {
            if (sameSession(*open)) {
                _current = std::move(open);
            } else {
                open->end = open->lastSeen;
                open->endReason = SessionEnd::Dropped;
                _store->record(*open);
            }
        }
    }
    if (_current && !sameSession(*_current))
        _end(SessionEnd::Dropped, _current->lastSeen);
    const bool fresh = !_current;
    if (fresh) {
        _current =
            HistorySession{.account = account, .voucher = voucher, .plan = plan, .start = start};
    }

    HistorySession& session = *_current;
    // A later reading may know more: an earlier start (the uptime), the plan.
    session.start = std::min(session.start, start);
    if (session.plan.isEmpty())
        session.plan = plan;
    // A member account first read before its kind was known.
    session.account = account;
    session.voucher = voucher;
    const qint64 received = snapshot.bytesReceived().value_or(session.bytesReceived);
    const qint64 sent = snapshot.bytesSent().value_or(session.bytesSent);
    const qint64 used = snapshot.uptime ? seconds(*snapshot.uptime) : session.secondsUsed;
    // A counter that went back (the router restarted it) counts from zero again.
    const auto moved = [](qint64 now, qint64 before) { return now >= before ? now - before : now; };
    const HistorySlot slot{
        .slotStart = slotStart(now),
        .bytesReceived = moved(received, session.bytesReceived),
        .bytesSent = moved(sent, session.bytesSent),
        .secondsUsed = moved(used, session.secondsUsed),
        .secondsLeft = snapshot.effectiveTimeLeft(now)
                           ? std::optional<qint64>(seconds(*snapshot.effectiveTimeLeft(now)))
                           : std::nullopt,
    };
    session.bytesReceived = received;
    session.bytesSent = sent;
    session.secondsUsed = used;
    session.secondsLeft = slot.secondsLeft;
    session.limitBytesTotal = snapshot.limitBytesTotal;
    session.expiresAt = snapshot.expiresAt;
    session.lastSeen = now;
    _store->record(session, slot);
    emit recorded();
}

void HistoryRecorder::recordLogout(const QDateTime& now) {
    if (_current)
        _end(SessionEnd::Logout, now);
}

void HistoryRecorder::_end(SessionEnd reason, QDateTime at) {
    HistorySession session = std::move(*_current);
    _current.reset();
    session.end = std::max(at, session.start);
    session.endReason = reason;
    _store->record(session);
    emit recorded();
}

void HistoryRecorder::_foldOnce(const QDateTime& now) {
    // Once a day, at the first reading of the day: the fold's cost never falls on the
    // other readings.
    if (_foldedOn == now.date())
        return;
    _foldedOn = now.date();
    _store->foldBefore(now.date().addYears(-1).startOfDay());
}
