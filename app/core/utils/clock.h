#pragma once

#include <QDateTime>

#include <functional>

// The local wall-clock time, replaceable so that expiry and alert rules can be
// tested against a fixed "now".
class Clock {
public:
    static QDateTime now();
    // Replaces the clock for the whole process; an empty function restores the system clock.
    static void setNowFunction(std::function<QDateTime()> now);
};
