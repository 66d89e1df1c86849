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
    const qint64 weeks = _unit(*text, QStringLiteral("(\\d+)w"));
    const qint64 days = _unit(*text, QStringLiteral("(\\d+)d"));
    const qint64 hours = _unit(*text, QStringLiteral("(\\d+)h"));
    const qint64 minutes = _unit(*text, QStringLiteral("(\\d+)m(?!s)"));
    const qint64 secs = _unit(*text, QStringLiteral("(\\d+)s"));
    const qint64 millis = _unit(*text, QStringLiteral("(\\d+)ms"));
    if (weeks == 0 && days == 0 && hours == 0 && minutes == 0 && secs == 0 && millis == 0)
        return std::nullopt;
    return seconds((weeks * 7 + days) * 86400 + hours * 3600 + minutes * 60 + secs) +
           milliseconds(millis);
}

qint64 RouterosTime::_unit(const QString& text, const QString& pattern) {
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    return m.hasMatch() ? toInteger(m.captured(1)) : 0;
}
