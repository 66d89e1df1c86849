#include "data/sources/mikhmon_parser.h"

#include <QHash>
#include <QStringList>

namespace {
std::optional<int> toInt(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Out-of-range fields carry over as calendar arithmetic does: month 13 is January of
// the next year, 32 January is 1 February, hour 24 is midnight of the next day. A date
// that lands outside the years 1 to 9999 is no expiry date: the time left until it would
// not fit a duration.
std::optional<QDateTime> localDateTime(int year, int month, int day, int hour, int minute,
                                       int second) {
    if (year < 1 || year > 9999)
        return std::nullopt;
    const qint64 totalSeconds = qint64(hour) * 3600 + qint64(minute) * 60 + second;
    const qint64 extraDays = floorDiv(totalSeconds, 86400);
    const qint64 secondOfDay = totalSeconds - extraDays * 86400;
    const qint64 monthIndex = qint64(year) * 12 + (qint64(month) - 1);
    const qint64 carriedYear = floorDiv(monthIndex, 12);
    if (carriedYear < 1 || carriedYear > 9999)
        return std::nullopt;
    const QDate date = QDate(int(carriedYear), int(monthIndex - carriedYear * 12) + 1, 1)
                           .addDays(qint64(day) - 1 + extraDays);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return std::nullopt;
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(secondOfDay * 1000)));
}

struct Pieces {
    QStringList date;
    QStringList time;
};

std::optional<Pieces> split(const QString& text, QChar dateSeparator) {
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() < 2)
        return std::nullopt;
    Pieces pieces{parts[0].split(dateSeparator), parts[1].split(QLatin1Char(':'))};
    if (pieces.date.size() < 3 || pieces.time.size() < 3)
        return std::nullopt;
    return pieces;
}

std::optional<QDateTime> build(std::optional<int> year, std::optional<int> month,
                               std::optional<int> day, const QStringList& time) {
    const auto hour = toInt(time[0]);
    const auto minute = toInt(time[1]);
    const auto second = toInt(time[2]);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    return localDateTime(*year, *month, *day, *hour, *minute, *second);
}
} // namespace

std::optional<QDateTime> MikhmonParser::parseExpiryDate(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QString& t = *text;
    const qsizetype n = t.size();
    if (n >= 11 && t[3] == QLatin1Char('/') && t[6] == QLatin1Char('/'))
        return _parseMikhmonFormat(t);
    if (n >= 19 && t[4] == QLatin1Char('-') && t[7] == QLatin1Char('-'))
        return _parseIsoFormat(t);
    return std::nullopt;
}

std::optional<QDateTime> MikhmonParser::_parseMikhmonFormat(const QString& text) {
    static const QHash<QString, int> months{
        {QStringLiteral("jan"), 1},  {QStringLiteral("feb"), 2},  {QStringLiteral("mar"), 3},
        {QStringLiteral("apr"), 4},  {QStringLiteral("may"), 5},  {QStringLiteral("jun"), 6},
        {QStringLiteral("jul"), 7},  {QStringLiteral("aug"), 8},  {QStringLiteral("sep"), 9},
        {QStringLiteral("oct"), 10}, {QStringLiteral("nov"), 11}, {QStringLiteral("dec"), 12}};
    const auto pieces = split(text, QLatin1Char('/'));
    if (!pieces)
        return std::nullopt;
    const auto month = months.constFind(pieces->date[0].toLower());
    if (month == months.constEnd())
        return std::nullopt;
    return build(toInt(pieces->date[2]), *month, toInt(pieces->date[1]), pieces->time);
}

std::optional<QDateTime> MikhmonParser::_parseIsoFormat(const QString& text) {
    const auto pieces = split(text, QLatin1Char('-'));
    if (!pieces)
        return std::nullopt;
    return build(toInt(pieces->date[0]), toInt(pieces->date[1]), toInt(pieces->date[2]),
                 pieces->time);
}
