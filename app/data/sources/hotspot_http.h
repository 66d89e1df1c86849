#pragma once

#include "core/utils/duration.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

class QNetworkAccessManager;

// What one exchange with the hotspot's web pages brought back.
struct HotspotHttpResponse {
    // Set when no complete answer came: transport failure, time-out, over-long body,
    // malformed URL. The other fields are then meaningless.
    std::optional<QString> error;
    int statusCode = 0;
    QByteArray body;
    QString contentType;
    QByteArray location; // of a redirect that was not followed
    // The redirect led to another host, port or scheme than the request's, and was not
    // followed: whatever the request carries stays with the host it was meant for.
    bool leftOrigin = false;

    // The body decoded by the charset of the content type, Latin-1 when none is named
    // (or the named one is unknown).
    QString text() const;
};

// One bounded HTTP exchange with the hotspot: the whole answer must arrive within the
// time limit and its body may not exceed the size cap, so a gateway that never answers
// or streams without end cannot hold a caller or exhaust memory. Redirects, when followed,
// are followed only on the request's own origin (scheme, host and port).
class HotspotHttp {
public:
    enum class Redirects { Follow, Keep };

    static QCoro::Task<HotspotHttpResponse> get(QNetworkAccessManager* http, QString url,
                                                Redirects redirects, Duration timeout,
                                                qint64 maxBodyBytes);
    static QCoro::Task<HotspotHttpResponse> postForm(QNetworkAccessManager* http, QUrl url,
                                                     QByteArray form, Duration timeout,
                                                     qint64 maxBodyBytes);

    static QString decode(const QByteArray& body, const QString& contentType);

    // Same scheme, host and port (the scheme's default port when none is written).
    static bool sameOrigin(const QUrl& a, const QUrl& b);
};
