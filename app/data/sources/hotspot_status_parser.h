#pragma once

#include "core/utils/duration.h"
#include "data/sources/hotspot_http.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

// What the hotspot's status page shows of the session. A figure the page did not give
// is absent.
struct HotspotStatus {
    bool connected = false;
    std::optional<QString> user;
    std::optional<Duration> uptime;
    std::optional<Duration> timeLeft;
    std::optional<qint64> bytesIn;
    std::optional<qint64> bytesOut;
    // False when the gateway gave no answer at all (refused, silent, cut): nobody is known
    // to be logged out, the page simply could not be read.
    bool reached = true;

    // Stands for a page that shows no session: an answer other than 200.
    static const HotspotStatus& failure();
    // Stands for a request that got no answer.
    static const HotspotStatus& unreachable();

    bool operator==(const HotspotStatus&) const = default;
};

// Reads the figures of the session from the hotspot's "/status" page. It knows the
// element ids of the usual template and falls back to loose patterns over the whole page,
// so that a redesigned page still yields its figures.
class HotspotStatusParser {
public:
    explicit HotspotStatusParser(QNetworkAccessManager* http);

    // Never fails: every problem gives HotspotStatus::failure().
    QCoro::Task<HotspotStatus> fetch(QString gateway);

    // The whole answer must come within this limit.
    Duration requestTimeout = std::chrono::seconds(10);
    // A longer page counts as a failed request.
    qint64 maxBodyBytes = 1024 * 1024;

private:
    friend class HotspotStatusParserTest;

    static QString _baseUrl(const QString& gateway);
    QCoro::Task<HotspotHttpResponse> _send(QString url);

    static HotspotStatus _parse(const QString& page);
    static std::optional<Duration> _attrValue(const QString& page, const QString& marker);
    // Every duration of the page, or the first limit of them.
    static QList<Duration> _extractDurations(const QString& page, qsizetype limit = -1);
    static std::optional<qint64> _parseData(const QString& number,
                                            const std::optional<QString>& unit);
    static std::optional<QString> _extractUser(const QString& page);
    static std::optional<QString> _labeledUser(const QString& page);
    static std::optional<QString> _cleanUser(const std::optional<QString>& text);

    QNetworkAccessManager* _http;
};
