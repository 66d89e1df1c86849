/*
 * Converts durations, byte counts and dates to router-style text, and reads durations back. The
 * functions keep no state between calls. What duration() writes, parseDuration() accepts: 7634
 * seconds become "2h7m14s" and return as 7634.
 */
#include "routeros_format.h"

#include <QRegularExpression>

namespace RouterosFormat {

QString duration(qint64 seconds) {
    // Without this, zero would match no unit below and give an empty string; negative values also
    // print as "0s".
    if (seconds <= 0)
        return QStringLiteral("0s");
    static constexpr struct {
        qint64 size;
        char unit;
    } parts[] = {{7 * 86400, 'w'}, {86400, 'd'}, {3600, 'h'}, {60, 'm'}, {1, 's'}};
    QString text;
    // Goes from the largest unit down, passing on the remainder. Units that do not fit are left
    // out, so 86460 gives "1d1m".
    for (const auto& part : parts) {
        if (seconds >= part.size) {
            text += QString::number(seconds / part.size) + QLatin1Char(part.unit);
            seconds %= part.size;
        }
    }
    return text;
}

std::optional<qint64> parseDuration(const QString& text) {
    const QString trimmed = text.trimmed();
    bool isNumber = false;
    const qint64 plain = trimmed.toLongLong(&isNumber);
    // A bare number counts as seconds; a negative one is refused.
    if (isNumber)
        return plain >= 0 ? std::optional<qint64>(plain) : std::nullopt;
    // The whole text is checked first, because the search below would skip over stray characters
    // and read "1h?5m" as 1h5m. Units may come in any order and repeat.
    static const QRegularExpression whole(QStringLiteral("^(?:\\d+[wdhms])+$"));
    if (!whole.match(trimmed).hasMatch())
        return std::nullopt;
    static const QRegularExpression part(QStringLiteral("(\\d+)([wdhms])"));
    qint64 total = 0;
    for (auto it = part.globalMatch(trimmed); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qint64 n = m.captured(1).toLongLong();
        switch (m.captured(2).at(0).toLatin1()) {
        case 'w':
            total += n * 7 * 86400;
            break;
        case 'd':
            total += n * 86400;
            break;
        case 'h':
            total += n * 3600;
            break;
        case 'm':
            total += n * 60;
            break;
        // Only 's' is left here, as the pattern admits no other letter.
        default:
            total += n;
            break;
        }
    }
    return total;
}

// 1536 gives "1.5 KiB". Negative counts print as "0 B".
QString niceBytes(qint64 bytes) {
    if (bytes < 1024)
        return QString::number(qMax<qint64>(bytes, 0)) + QStringLiteral(" B");
    static const char* const units[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    // Stopping at 3 keeps the index inside the table; larger values stay in TiB.
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return QString::number(value, 'f', 1) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

// Needs a valid date, since the month indexes the table. The fixed names keep the text independent
// of the locale.
QString mikhmonDate(const QDateTime& when) {
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    const QDate date = when.date();
    return QStringLiteral("%1/%2/%3 %4")
        .arg(QLatin1String(months[date.month() - 1]))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(when.time().toString(QStringLiteral("HH:mm:ss")));
}

QString isoDate(const QDateTime& when) {
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace RouterosFormat
