#include "providers/session_end_watch.h"

#include <QRegularExpression>

#include <algorithm>

using namespace std::chrono;

namespace {

std::optional<qint64> bytesUsed(const SessionSnapshot& reading) {
    if (!reading.bytesIn && !reading.bytesOut)
        return std::nullopt;
    return reading.bytesIn.value_or(0) + reading.bytesOut.value_or(0);
}

// One rate of a rate limit: "512k", "2M", "1.5M", "1000000".
std::optional<double> bitsPerSecond(const QString& text) {
    static const QRegularExpression rate(QStringLiteral(R"(^([0-9]+(?:\.[0-9]+)?)([kKmMgG]?)$)"));
    const QRegularExpressionMatch m = rate.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    double value = m.captured(1).toDouble();
    const QString unit = m.captured(2).toLower();
    switch (unit.isEmpty() ? u'\0' : unit.at(0).unicode()) {
    case u'k':
        value *= 1e3;
        break;
    case u'm':
        value *= 1e6;
        break;
    case u'g':
        value *= 1e9;
        break;
    default:
        break;
    }
    return value;
}

} // namespace

void SessionEndWatch::sessionRead(const SessionSnapshot& reading, const QDateTime& at) {
    const std::optional<qint64> used = bytesUsed(reading);
    std::optional<double> rate;
    if (_last && _last->user == reading.user && used) {
        const std::optional<qint64> before = bytesUsed(*_last);
        const double seconds = double(_lastAt.msecsTo(at)) / 1000.0;
        if (before && *used >= *before && seconds > 0)
            rate = double(*used - *before) / seconds;
    }
    _observedRate = rate;
    _last = reading;
    _lastAt = at;
}

bool SessionEndWatch::ranOut(const QDateTime& at, Duration pollInterval) const {
    if (!_last)
        return false;
    const Duration window = std::max<Duration>(pollInterval, milliseconds(_lastAt.msecsTo(at)));
    if (_last->sessionTimeLeft && *_last->sessionTimeLeft <= window)
        return true;
    const std::optional<qint64> used = bytesUsed(*_last);
    if (!_last->limitBytesTotal || !used)
        return false;
    const qint64 left = *_last->limitBytesTotal - *used;
    if (left <= 0)
        return true;
    std::optional<double> rate = _observedRate;
    if (_last->rateLimit) {
        if (const std::optional<double> limit = rateLimitBytesPerSecond(*_last->rateLimit))
            rate = std::max(rate.value_or(0.0), *limit);
    }
    return rate && double(left) <= *rate * duration<double>(window).count();
}

void SessionEndWatch::reset() {
    _last.reset();
    _lastAt = QDateTime();
    _observedRate.reset();
}

std::optional<double> SessionEndWatch::rateLimitBytesPerSecond(const QString& rateLimit) {
    // "rx[/tx] [burst…]": the first pair is the sustained rate, rx the client's upload.
    const QString first = rateLimit.trimmed().section(QLatin1Char(' '), 0, 0);
    if (first.isEmpty())
        return std::nullopt;
    const QStringList pair = first.split(QLatin1Char('/'));
    const std::optional<double> rx = bitsPerSecond(pair.value(0));
    const std::optional<double> tx = pair.size() > 1 ? bitsPerSecond(pair.value(1)) : rx;
    if (!rx || !tx || pair.size() > 2)
        return std::nullopt;
    return (*rx + *tx) / 8.0;
}
