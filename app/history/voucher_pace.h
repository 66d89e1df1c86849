#pragma once

#include "history/history_records.h"

#include <QDateTime>

#include <optional>

class HistoryStore;

// How fast the current voucher is being used, from its sessions in the history: the data
// it used per hour connected, and when, at that pace and connected all along, it runs out
// (its data, its time left or its validity, whichever comes first).
struct VoucherPace {
    enum class Limit { Data, Time, Validity };

    // Bytes (received and sent) per hour connected, over the voucher's sessions.
    std::optional<double> bytesPerHour;
    // Over the last minutes of the current session only, and over the use before them.
    std::optional<double> recentBytesPerHour;
    std::optional<double> usualBytesPerHour;
    qint64 recentBytes = 0;
    std::optional<QDateTime> lastsUntil;
    std::optional<Limit> limit;
};

class VoucherPaceEstimator {
public:
    // Less use than this gives no pace yet.
    qint64 minimumSeconds = 10 * 60;
    // The window of the recent pace, and how much faster than usual the alert needs.
    qint64 recentSeconds = 15 * 60;
    double alertFactor = 3.0;
    // Below this much data in the recent window, no alert: a burst of a few megabytes is no
    // change of habit.
    qint64 alertMinimumBytes = 20 * 1000 * 1000;

    VoucherPace estimate(HistoryStore& store, const HistorySession& current,
                         const QDateTime& now) const;
    // The recent pace is much faster than the voucher's usual one.
    bool isMuchFaster(const VoucherPace& pace) const;
};
