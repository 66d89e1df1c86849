#pragma once

#include <chrono>

// Durations of the session figures: microsecond resolution.
using Duration = std::chrono::microseconds;
