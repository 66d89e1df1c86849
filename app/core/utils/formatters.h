#pragma once

#include "core/utils/duration.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Display texts of the session figures, the same in every language (French unit
// abbreviations, a point as decimal separator). An absent figure gives "—".
class Formatters {
public:
    // "512 o", "1.3 Ko", "1.0 Mo", "1.50 Go".
    static QString bytes(std::optional<qint64> count);
    // "1 j 0 min", "2 h", "1 min 1 s".
    static QString duration(std::optional<Duration> value);
    // "01:02:05"; the hours are not reduced to a day ("100:00:00").
    static QString clock(std::optional<Duration> value);
    // "05/03/2025  07:04", in the date-time's own time zone. An invalid date-time counts as absent.
    static QString dateTime(const std::optional<QDateTime>& value);
};
