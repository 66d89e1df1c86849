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
    // The long form of a time: "1 j 0 min", "2 h", "1 min 1 s" (seconds only under an hour).
    static QString duration(std::optional<Duration> value);
    // The smallest change of a time that the long form shows: a second under an hour, a
    // minute from an hour on.
    static std::chrono::seconds durationStep(Duration value);
    // The short form as a clock: "01:02:05"; the hours are not reduced to a day ("100:00:00").
    static QString clock(std::optional<Duration> value);
    // The time left in whole minutes, rounded down as every time left is: "43 min",
    // "1 h 24 min", "< 1 min" in the last minute.
    static QString minutesLeft(std::optional<Duration> timeLeft);
    // A share in percent as shown: rounded to the nearest whole number, halves away from
    // zero ("41 %"); absent gives an empty text.
    static QString percent(std::optional<double> value);
    static int roundedPercent(double value);
    // The time of day of a reading: "12:03"; with seconds: "12:03:07". Invalid: empty.
    static QString timeOfDay(const QDateTime& value, bool withSeconds = false);
    // "05/03/2025  07:04", in the date-time's own time zone. An invalid date-time counts as absent.
    static QString dateTime(const std::optional<QDateTime>& value);
};
