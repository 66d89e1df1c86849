#pragma once

#include "data/models/session_snapshot.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One line of the statistics card: an icon name of the icon font, the catalog key of the
// label, the value as shown, the key of a tooltip (empty for none), and the catalog key of
// a value that is a word rather than a figure (empty for none; it then replaces the value).
struct StatRow {
    QString icon;
    QString labelKey;
    QString value;
    QString tooltipKey;
    QString valueKey;

    bool operator==(const StatRow&) const = default;
};

// What the session statistics card shows of one snapshot: its figure rows, the rows of
// the plan section, the source text and the mode chip, as catalog keys and display values.
class SessionStatsRows {
public:
    // The four fixed rows (session time, time left, received, sent), then idle time,
    // address, MAC address and login method when the snapshot holds them.
    static QList<StatRow> rows(const SessionSnapshot& snapshot, const QDateTime& now);
    // Profile, validity, data limit and speed, each when it applies; empty when none
    // does, and the card then shows the "no plan" line.
    static QList<StatRow> planRows(const SessionSnapshot& snapshot);
    // "source_rest" for figures from the router's API, "source_html" for any other source.
    static QString sourceKey(const SessionSnapshot& snapshot);
    // "user_mode_voucher" for a voucher session, "user_mode_user" otherwise or when unknown.
    static QString modeKey(std::optional<bool> isVoucher);
};
