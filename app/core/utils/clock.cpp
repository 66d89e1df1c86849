#include "core/utils/clock.h"

namespace {
const Clock::Source*& currentSource() {
    static const Clock::Source* source = nullptr;
    return source;
}
} // namespace

QDateTime Clock::now() {
    const Source* source = currentSource();
    return source ? source->now() : QDateTime::currentDateTime();
}

std::chrono::steady_clock::time_point Clock::steadyNow() {
    const Source* source = currentSource();
    return source ? source->steadyNow() : std::chrono::steady_clock::now();
}

void Clock::setSource(const Source* source) {
    currentSource() = source;
    announceJump();
}

void Clock::announceJump() {
    emit instance()->jumped();
}

Clock* Clock::instance() {
    static Clock* clock = new Clock;
    return clock;
}
