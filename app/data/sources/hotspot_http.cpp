#include "data/sources/hotspot_http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>

#include <QCoro/QCoroNetworkReply>

#include <chrono>

namespace {

// What the reply's readyRead slot collects; lives in the waiting coroutine's frame.
struct Collected {
    QByteArray body;
    qint64 cap = 0;
    bool overflow = false;
};

// Owns the reply for one exchange. The reading connection is cut before anything else,
// so the slot can never reach a coroutine frame that is gone.
class ReplyHandle {
public:
    explicit ReplyHandle(QNetworkReply* reply) : _reply(reply) {}
    ReplyHandle(const ReplyHandle&) = delete;
    ReplyHandle& operator=(const ReplyHandle&) = delete;
    ~ReplyHandle() {
        QObject::disconnect(_reading);
        if (_reply->isRunning())
            _reply->abort();
        _reply->deleteLater();
    }

    QNetworkReply* get() const { return _reply; }

    void collectInto(Collected* state) {
        QNetworkReply* reply = _reply;
        _reading = QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, state] {
            if (state->overflow)
                return;
            state->body.append(reply->readAll());
            if (state->body.size() > state->cap) {
                state->overflow = true;
                state->body.clear();
                // Not from inside the reply's own signal: aborting finishes it at once.
                QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
            }
        });
    }

private:
    QNetworkReply* _reply;
    QMetaObject::Connection _reading;
};

// A reply that carries a status line has reached the server; Qt reports 4xx and 5xx
// answers as errors too, but those are answers, not failed requests.
bool isTransportFailure(const QNetworkReply& reply) {
    const auto error = reply.error();
    if (error == QNetworkReply::NoError)
        return false;
    const bool answered = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    return !answered || error < QNetworkReply::ContentAccessDenied ||
           error == QNetworkReply::ProtocolFailure;
}

QCoro::Task<HotspotHttpResponse> exchange(QNetworkAccessManager* http, QNetworkRequest request,
                                          QByteArray verb, QByteArray payload, Duration timeout,
                                          qint64 maxBodyBytes) {
    HotspotHttpResponse response;
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(timeout);

    Collected collected;
    collected.cap = maxBodyBytes;
    ReplyHandle reply(verb == "POST" ? http->post(request, payload) : http->get(request));
    reply.collectInto(&collected);
    QNetworkReply* raw = reply.get();

    const bool finished = co_await qCoro(raw).waitForFinished(limit);
    if (!finished) {
        response.error =
            QStringLiteral("no complete answer within %1 ms").arg(qint64(limit.count()));
        co_return response;
    }
    if (!collected.overflow) {
        collected.body.append(raw->readAll());
        collected.overflow = collected.body.size() > maxBodyBytes;
    }
    if (collected.overflow) {
        response.error = QStringLiteral("body longer than %1 bytes").arg(maxBodyBytes);
        co_return response;
    }
    if (isTransportFailure(*raw)) {
        response.error = raw->errorString();
        co_return response;
    }
    response.statusCode = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.contentType = raw->header(QNetworkRequest::ContentTypeHeader).toString();
    response.body = std::move(collected.body);
    co_return response;
}

QNetworkRequest makeRequest(const QUrl& url, HotspotHttp::Redirects redirects) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         redirects == HotspotHttp::Redirects::Follow
                             ? QNetworkRequest::NoLessSafeRedirectPolicy
                             : QNetworkRequest::ManualRedirectPolicy);
    return request;
}

HotspotHttpResponse failed(QString error) {
    HotspotHttpResponse response;
    response.error = std::move(error);
    return response;
}

} // namespace

QString HotspotHttpResponse::text() const {
    return HotspotHttp::decode(body, contentType);
}

QCoro::Task<HotspotHttpResponse> HotspotHttp::get(QNetworkAccessManager* http, QString url,
                                                  Redirects redirects, Duration timeout,
                                                  qint64 maxBodyBytes) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        co_return failed(QStringLiteral("invalid URL: ") + parsed.errorString());
    co_return co_await exchange(http, makeRequest(parsed, redirects), "GET", {}, timeout,
                                maxBodyBytes);
}

QCoro::Task<HotspotHttpResponse> HotspotHttp::postForm(QNetworkAccessManager* http, QUrl url,
                                                       QByteArray form, Duration timeout,
                                                       qint64 maxBodyBytes) {
    if (!url.isValid())
        co_return failed(QStringLiteral("invalid URL: ") + url.errorString());
    QNetworkRequest request = makeRequest(url, Redirects::Keep);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded; charset=utf-8"));
    co_return co_await exchange(http, request, "POST", std::move(form), timeout, maxBodyBytes);
}

QString HotspotHttp::decode(const QByteArray& body, const QString& contentType) {
    static const QRegularExpression charsetPattern(
        QStringLiteral(R"re(charset\s*=\s*"?([^";\s]+))re"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = charsetPattern.match(contentType);
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromLatin1(body);
}
