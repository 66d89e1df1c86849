#include "data/sources/hotspot_status_parser.h"

#include "core/utils/log.h"
#include "core/utils/routeros_time.h"
#include "data/sources/hotspot_page_scan.h"
#include "data/sources/hotspot_pattern.h"

#include <cmath>

namespace {

const QString kUptimeMarker = QStringLiteral("id=\"upt1\"");
const QString kTimeLeftMarker = QStringLiteral("id=\"stl\"");

// A unit is a letter on its own, or one of the words for hours, minutes and seconds that
// pages print ("45 min", "2 heures", "10 sec"). Any other word is not a unit, although it
// may begin with a unit letter: "MiB" and "Mo" are sizes, "mois" is a month. Weeks and days
// count as they do for the time parser.
const QString kDurationComponent = QStringLiteral(
    R"re([0-9]+\s*(?:ms|min(?:ute)?s?|mn|sec(?:onde?)?s?|h(?:our|eure)s?|hrs?|[wdhms])(?!\p{L}))re");

// "45 min" as the time parser reads it, "45m": each unit word by its letter.
QString unitLetters(const QString& text) {
    static const QRegularExpression component =
        hotspotPattern(QStringLiteral(R"re(([0-9]+)\s*(\p{L}+))re"), true);
    QString letters;
    for (const auto& m : component.globalMatch(text)) {
        const QString unit = m.captured(2).toLower();
        letters += m.captured(1) + (unit == u"ms" ? unit : unit.left(1));
    }
    return letters;
}

QString logValue(const std::optional<Duration>& value) {
    if (!value)
        return QStringLiteral("null");
    const auto us = value->count();
    if (us % 1'000'000 == 0)
        return QStringLiteral("%1s").arg(us / 1'000'000);
    return QStringLiteral("%1ms").arg(us / 1000);
}

QString logValue(const std::optional<qint64>& value) {
    return value ? QString::number(*value) : QStringLiteral("null");
}

} // namespace

const HotspotStatus& HotspotStatus::failure() {
    static const HotspotStatus value;
    return value;
}

const HotspotStatus& HotspotStatus::unreachable() {
    static const HotspotStatus value{.reached = false};
    return value;
}

HotspotStatusParser::HotspotStatusParser(QNetworkAccessManager* http) : _http(http) {}

QCoro::Task<HotspotStatus> HotspotStatusParser::fetch(QString gateway) {
    const HotspotHttpResponse response =
        co_await _send(_baseUrl(gateway) + QStringLiteral("/status"));
    if (response.error) {
        qCWarning(lcPortal).noquote() << "HotspotStatusParser.fetch error: " + *response.error;
        co_return HotspotStatus::unreachable();
    }
    // Nobody logged in: the hotspot redirects to its login page.
    if (response.statusCode != 200)
        co_return HotspotStatus::failure();
    co_return _parse(response.text());
}

QString HotspotStatusParser::_baseUrl(const QString& gateway) {
    return QStringLiteral("http://") + gateway;
}

QCoro::Task<HotspotHttpResponse> HotspotStatusParser::_send(QString url) {
    co_return co_await HotspotHttp::get(_http, url, HotspotHttp::Redirects::Keep, requestTimeout,
                                        maxBodyBytes);
}

HotspotStatus HotspotStatusParser::_parse(const QString& page) {
    HotspotStatus status;
    status.uptime = _attrValue(page, kUptimeMarker);
    status.timeLeft = _attrValue(page, kTimeLeftMarker);
    if (!status.uptime && !status.timeLeft) {
        // Only the first two durations are used: the search stops there.
        const QList<Duration> durations = _extractDurations(page, 2);
        if (durations.size() >= 1)
            status.uptime = durations[0];
        if (durations.size() >= 2)
            status.timeLeft = durations[1];
    }

    if (const auto found = HotspotPageScan::counters(page)) {
        const auto unit = [](const std::optional<QStringView>& text) {
            return text ? std::optional<QString>(text->toString()) : std::nullopt;
        };
        status.bytesIn = _parseData(found->in.toString(), unit(found->inUnit));
        status.bytesOut = _parseData(found->out.toString(), unit(found->outUnit));
    }

    status.user = _extractUser(page);
    status.connected = status.uptime || status.timeLeft || status.bytesIn || status.bytesOut;

    // The user name is the voucher code, which is as good as a password: only its
    // presence is logged.
    qCDebug(lcPortal).noquote()
        << "HotspotStatusParser parsed: uptime=" + logValue(status.uptime) +
               ", timeLeft=" + logValue(status.timeLeft) + ", bytesIn=" + logValue(status.bytesIn) +
               ", bytesOut=" + logValue(status.bytesOut) +
               ", user=" + (status.user ? QStringLiteral("(hidden)") : QStringLiteral("null")) +
               ", connected=" +
               (status.connected ? QStringLiteral("true") : QStringLiteral("false"));
    return status;
}

std::optional<Duration> HotspotStatusParser::_attrValue(const QString& page,
                                                        const QString& marker) {
    const qsizetype at = page.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    static const QRegularExpression elementText =
        hotspotPattern(QStringLiteral(R"re(^[^>]*>\s*([^<]+))re"), false);
    const auto m = elementText.match(QStringView(page).mid(at + marker.size()));
    if (!m.hasMatch())
        return std::nullopt;
    return RouterosTime::parse(m.captured(1).trimmed());
}

QList<Duration> HotspotStatusParser::_extractDurations(const QString& page, qsizetype limit) {
    // A duration starts a word: digits right after a letter, a digit, "#" or "." belong to
    // something else (a colour such as #1d2733, a CSS "0.3s", a version number).
    static const QRegularExpression loose = hotspotPattern(
        QStringLiteral(R"re((?<![\w#.]))re") + kDurationComponent +
            QStringLiteral(R"re((?:\s*)re") + kDurationComponent + QStringLiteral(")*"),
        true);
    QList<Duration> durations;
    for (const auto& m : loose.globalMatch(page)) {
        // "1 h 5 min" is read as "1h5m": the time parser wants the unit letter beside its digits.
        const QString text = unitLetters(m.captured(0));
        // Every match holds digits and a unit, so an absent reading means all of its
        // components are zero (the "0s" uptime right after login); dropping it would
        // shift the time left into the uptime.
        durations.append(RouterosTime::parse(text).value_or(Duration::zero()));
        if (durations.size() == limit)
            break;
    }
    return durations;
}

std::optional<qint64> HotspotStatusParser::_parseData(const QString& number,
                                                      const std::optional<QString>& unit) {
    bool ok = false;
    double value = number.toDouble(&ok);
    if (!ok)
        return std::nullopt;

    const QString name = unit.value_or(QStringLiteral("B")).toUpper();
    int base = 1;
    int power = 0;
    if (name == u"KB" || name == u"MB" || name == u"GB")
        base = 1000;
    else if (name == u"KIB" || name == u"MIB" || name == u"GIB")
        base = 1024;
    if (base != 1)
        power = name.startsWith(u'K') ? 1 : name.startsWith(u'M') ? 2 : 3;
    for (int i = 0; i < power; ++i)
        value *= base;

    const double rounded = std::round(value);
    // Past what a 64-bit count holds the figure is nonsense, not a number of bytes.
    if (!std::isfinite(rounded) || rounded >= 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

std::optional<QString> HotspotStatusParser::_extractUser(const QString& page) {
    if (auto value = HotspotPageScan::inputValue(page); value && !value->isEmpty())
        return value;
    if (auto text = HotspotPageScan::elementText(page); text && !text->isEmpty())
        return text;
    return _labeledUser(page);
}

std::optional<QString> HotspotStatusParser::_labeledUser(const QString& page) {
    return HotspotPageScan::labeledUser(page);
}

std::optional<QString> HotspotStatusParser::_cleanUser(const std::optional<QString>& text) {
    return HotspotPageScan::cleanUser(text ? QStringView(*text) : QStringView());
}
