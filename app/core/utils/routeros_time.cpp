#include "core/utils/routeros_time.h"

#include <QRegularExpression>

using namespace std::chrono;

namespace {
qint64 toInteger(const QString& digits) {
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : 0;
}
} // namespace

std::optional<Duration> RouterosTime::parse(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return std::nullopt;

    static const QRegularExpression clockForm(QStringLiteral("^(\\d+):(\\d{1,2}):(\\d{1,2})$"));
    if (const auto m = clockForm.match(*text); m.hasMatch()) {
        return seconds(toInteger(m.captured(1)) * 3600 + toInteger(m.captured(2)) * 60 +
                       toInteger(m.captured(3)));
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
    return seconds((weeks * 7 + days) * 86400 + hours * 3600 + minutes * 60 + secs) +
           milliseconds(millis);
}

qint64 RouterosTime::_unit(const QString& text, const QRegularExpression& pattern) {
    const auto m = pattern.match(text);
    return m.hasMatch() ? toInteger(m.captured(1)) : 0;
}
