#pragma once

#include "data/models/duration.h"

#include <QString>

#include <optional>

// Reads the durations RouterOS prints for hotspot sessions: "1w2d3h4m5s", "1s200ms",
// or the clock form "1:02:03". Text that holds no duration gives an absent value.
class RouterosTime {
public:
    static std::optional<Duration> parse(const std::optional<QString>& text);

private:
    static qint64 _unit(const QString& text, const QString& pattern);
};
