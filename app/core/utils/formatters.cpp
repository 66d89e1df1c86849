#include "core/utils/formatters.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

QString absent() {
    return QStringLiteral("—");
}

// Formats into a small stack buffer so that the result is the only allocation.
template <typename... Args> QString print(const char* format, Args... args) {
    std::array<char, 96> buffer{};
    const int length = std::snprintf(buffer.data(), buffer.size(), format, args...);
    return QString::fromLatin1(buffer.data(), qBound(0, length, int(buffer.size()) - 1));
}

// count / 2^shift computed in double, then written with `decimals` digits, rounding the exact
// double to the nearest with an exact half going up. The quotient of a power of two is exact in
// binary, so the rounding is done on integers: printf-style formatting would round halves to even
// (1.25 -> "1.2").
QString scaled(qint64 count, int shift, int decimals, const char* unit) {
    // Large counts lose their low bits in double exactly as the division would; the value stays
    // a whole number no larger than 2^63, so it fits an unsigned 64-bit integer.
    const auto whole = static_cast<quint64>(static_cast<double>(count));
    const quint64 mask = (quint64(1) << shift) - 1;
    quint64 integer = whole >> shift;
    const quint64 scale = decimals == 1 ? 10 : 100;
    const quint64 fractionScaled = (whole & mask) * scale; // < 2^30 * 100: no overflow
    quint64 fraction = fractionScaled >> shift;
    const quint64 remainder = fractionScaled & mask;
    if (remainder * 2 >= (quint64(1) << shift))
        ++fraction;
    if (fraction == scale) {
        fraction = 0;
        ++integer;
    }
    return print(decimals == 1 ? "%llu.%01llu %s" : "%llu.%02llu %s",
                 static_cast<unsigned long long>(integer),
                 static_cast<unsigned long long>(fraction), unit);
}

} // namespace

QString Formatters::bytes(std::optional<qint64> count) {
    if (!count)
        return absent();
    const qint64 n = *count;
    if (n < 1024)
        return print("%lld o", static_cast<long long>(n));
    if (n < 1048576)
        return scaled(n, 10, 1, "Ko");
    if (n < 1073741824)
        return scaled(n, 20, 1, "Mo");
    return scaled(n, 30, 2, "Go");
}

QString Formatters::duration(std::optional<Duration> value) {
    if (!value)
        return absent();
    // Integer division truncates toward zero, as the pieces require.
    const long long totalSeconds = std::chrono::duration_cast<std::chrono::seconds>(*value).count();
    const long long totalMinutes = totalSeconds / 60;
    const long long totalHours = totalSeconds / 3600;
    const long long days = totalSeconds / 86400;
    const long long hours = totalHours - 24 * days;
    const long long minutes = totalMinutes - 60 * totalHours;
    const long long seconds = totalSeconds - 60 * totalMinutes;

    std::array<char, 96> buffer{};
    char* out = buffer.data();
    char* const end = buffer.data() + buffer.size();
    const auto piece = [&](long long number, std::string_view unit) {
        if (out != buffer.data())
            *out++ = ' ';
        out = std::to_chars(out, end, number).ptr;
        *out++ = ' ';
        for (char c : unit)
            *out++ = c;
    };
    if (days > 0)
        piece(days, "j");
    if (hours > 0)
        piece(hours, "h");
    if (minutes > 0 || days > 0)
        piece(minutes, "min");
    if ((days == 0 && hours == 0) || out == buffer.data())
        piece(seconds, "s");
    return QString::fromLatin1(buffer.data(), out - buffer.data());
}

std::chrono::seconds Formatters::durationStep(Duration value) {
    using namespace std::chrono;
    return value >= hours(1) ? seconds(minutes(1)) : seconds(1);
}

QString Formatters::minutesLeft(std::optional<Duration> timeLeft) {
    if (!timeLeft)
        return absent();
    // Rounded down, as the seconds are: 59 min 57 s left is "59 min", never "1 h".
    const auto minutes = std::chrono::floor<std::chrono::minutes>(*timeLeft);
    if (minutes >= std::chrono::hours(1))
        return duration(minutes);
    if (minutes < std::chrono::minutes(1))
        return QStringLiteral("< 1 min");
    return QString::number(minutes.count()) + QStringLiteral(" min");
}

int Formatters::roundedPercent(double value) {
    return int(std::lround(value));
}

QString Formatters::percent(std::optional<double> value) {
    if (!value)
        return QString();
    return QString::number(roundedPercent(*value)) + QStringLiteral(" %");
}

QString Formatters::timeOfDay(const QDateTime& value, bool withSeconds) {
    if (!value.isValid())
        return QString();
    return value.toString(withSeconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

QString Formatters::clock(std::optional<Duration> value) {
    if (!value)
        return absent();
    const long long totalSeconds = std::chrono::duration_cast<std::chrono::seconds>(*value).count();
    const long long hours = totalSeconds / 3600;
    const long long minutes = totalSeconds / 60 - 60 * hours;
    const long long seconds = totalSeconds - 60 * (totalSeconds / 60);
    return print("%02lld:%02lld:%02lld", hours, minutes, seconds);
}

QString Formatters::dateTime(const std::optional<QDateTime>& value) {
    if (!value || !value->isValid())
        return absent();
    const QDate date = value->date();
    const QTime time = value->time();
    return print("%02d/%02d/%d  %02d:%02d", date.day(), date.month(), date.year(), time.hour(),
                 time.minute());
}
