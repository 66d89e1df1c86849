#pragma once

#include "core/utils/clock.h"
#include "data/models/session_snapshot.h"
#include "history/history_records.h"

#include <QObject>

#include <optional>

class HistoryStore;

// Turns the session's readings into the history: the first reading of a session opens its
// row (started at the reading's time less the session's uptime), each reading adds what the
// counters moved since the one before to its five-minute slot, and the session is closed
// by a logout, by the end-of-voucher rules (used up, or expired when its validity passed) or,
// when it is simply gone from a reading, as dropped. A session still open from an earlier
// run is taken up again when the router reports the same one, and closed as dropped when not.
class HistoryRecorder : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kSlotSeconds = 5 * 60;
    // The slack of the uptime and the start between readings (rounding, the reading's delay).
    static constexpr qint64 kSameStartSeconds = 2 * 60;

    explicit HistoryRecorder(HistoryStore* store, QObject* parent = nullptr);

    // A reading of the session (a router that could not be read is no reading). isVoucher:
    // whether the account is a voucher, which the history keeps masked (as it does any account
    // not known to be a member's). voucherEnded: the
    // end-of-voucher rules found the voucher ended with this reading.
    void recordReading(const SessionSnapshot& snapshot, std::optional<bool> isVoucher,
                       bool voucherEnded, const QDateTime& now = Clock::now());
    // The user logged out: the open session ends now, as a logout.
    void recordLogout(const QDateTime& now = Clock::now());

    // The session being recorded, with its figures so far.
    const std::optional<HistorySession>& current() const { return _current; }
    HistoryStore* store() const { return _store; }

signals:
    // The history changed (a reading, a session's start or end).
    void recorded();

private:
    void _end(SessionEnd reason, QDateTime at);
    void _foldOnce(const QDateTime& now);

    HistoryStore* _store;
    std::optional<HistorySession> _current;
    bool _lookedForOpen = false;
    QDate _foldedOn;
};
