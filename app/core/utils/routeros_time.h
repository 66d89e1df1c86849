#pragma once

#include "core/utils/duration.h"

#include <QRegularExpression>
#include <QString>

#include <optional>

// Reads the durations RouterOS prints for hotspot sessions: "1w2d3h4m5s", "1s200ms",
// or the clock form "1:02:03". Text that holds no duration gives an absent value.
class RouterosTime {
public:
    static std::optional<Duration> parse(const std::optional<QString>& text);

private:
    // The first match of a pattern with one capture group, as an integer; 0 without one.
    static qint64 _unit(const QString& text, const QRegularExpression& pattern);
};
