#include "core/utils/routeros_time.h"

#include <QRegularExpression>

using namespace std::chrono;

namespace {
// The longest reading kept: a larger figure stops here, so that the microseconds that
// hold it can never overflow and never turn negative.
constexpr qint64 kMaxMilliseconds = Duration::max().count() / 1000;

// The captured text is all digits, so a failed reading means too many of them.
qint64 toInteger(const QString& digits) {
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : kMaxMilliseconds;
}

// Adds count units of unitMs milliseconds to a total, stopping at the longest reading.
void addSaturated(qint64& totalMs, qint64 count, qint64 unitMs) {
    if (count > (kMaxMilliseconds - totalMs) / unitMs)
        totalMs = kMaxMilliseconds;
    else
        totalMs += count * unitMs;
}
} // namespace

std::optional<Duration> RouterosTime::parse(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return std::nullopt;

    static const QRegularExpression clockForm(QStringLiteral("^(\\d+):(\\d{1,2}):(\\d{1,2})$"));
    if (const auto m = clockForm.match(*text); m.hasMatch()) {
        qint64 totalMs = 0;
        addSaturated(totalMs, toInteger(m.captured(1)), 3'600'000);
        addSaturated(totalMs, toInteger(m.captured(2)), 60'000);
        addSaturated(totalMs, toInteger(m.captured(3)), 1000);
        return milliseconds(totalMs);
    }

    // RouterOS writes a week component for long vouchers and milliseconds for short
    // figures; "m" followed by "s" is milliseconds, not minutes.
    constexpr auto ci = QRegularExpression::CaseInsensitiveOption;
    static const QRegularExpression weekPattern(QStringLiteral("(\\d+)w"), ci);
    static const QRegularExpression dayPattern(QStringLiteral("(\\d+)d"), ci);
    static const QRegularExpression hourPattern(QStringLiteral("(\\d+)h"), ci);
    static const QRegularExpression minutePattern(QStringLiteral("(\\d+)m(?!s)"), ci);
    static const QRegularExpression secondPattern(QStringLiteral("(\\d+)s"), ci);
    static const QRegularExpression milliPattern(QStringLiteral("(\\d+)ms"), ci);
    const qint64 weeks = _unit(*text, weekPattern);
    const qint64 days = _unit(*text, dayPattern);
    const qint64 hours = _unit(*text, hourPattern);
    const qint64 minutes = _unit(*text, minutePattern);
    const qint64 secs = _unit(*text, secondPattern);
    const qint64 millis = _unit(*text, milliPattern);
    if (weeks == 0 && days == 0 && hours == 0 && minutes == 0 && secs == 0 && millis == 0)
        return std::nullopt;
    qint64 totalMs = 0;
    addSaturated(totalMs, weeks, 7 * 86'400'000LL);
    addSaturated(totalMs, days, 86'400'000);
    addSaturated(totalMs, hours, 3'600'000);
    addSaturated(totalMs, minutes, 60'000);
    addSaturated(totalMs, secs, 1000);
    addSaturated(totalMs, millis, 1);
    return milliseconds(totalMs);
}

qint64 RouterosTime::_unit(const QString& text, const QRegularExpression& pattern) {
    const auto m = pattern.match(text);
    return m.hasMatch() ? toInteger(m.captured(1)) : 0;
}
