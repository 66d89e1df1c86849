#pragma once

#include "core/utils/duration.h"

#include <chrono>
#include <optional>

// The marks the alerts, the figures on screen and the notification-area icon's colour all
// go by, so that they change together.
namespace SessionThresholds {

// Ten minutes or less left is "time low": the expiry alert, the error colour of the time
// left and the icon's time-low state.
inline constexpr std::chrono::seconds timeLow{600};
// The shares of the time allowance used at which an alert comes, in percent.
inline constexpr double halfUsedAlert = 50.0;
inline constexpr double allUsedAlert = 100.0;
// From this share used on (unrounded, in percent) the gauge takes the error colour.
inline constexpr double gaugeHigh = 80.0;

// A known time left of at most ten minutes (zero included).
constexpr bool isTimeLow(std::optional<Duration> timeLeft) {
    return timeLeft && *timeLeft <= timeLow;
}

} // namespace SessionThresholds
