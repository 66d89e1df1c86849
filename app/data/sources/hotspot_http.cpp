/*
 * Carries a GET or a form POST to its answer and reports failures as an error text in the
 * response. Both entry points check the URL and hand over to send, which gives http to a
 * HotspotHttpExchange of its own and https to QNetworkAccessManager. For http, send follows
 * redirects itself in a loop; for https, Qt does. One deadline covers all hops, while the body
 * limit applies to each exchange.
 */
#include "data/sources/hotspot_http.h"

#include "data/sources/hotspot_http_exchange.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>

#include <QCoro/QCoroNetworkReply>

#include <chrono>
#include <coroutine>

namespace {

// What the reply's readyRead slot collects; lives in the waiting coroutine's frame.
struct Collected {
    QByteArray body;
    qint64 cap = 0;
    // Set once the body has passed cap; the slot then empties the body and reads no more.
    bool overflow = false;
};

// Owns the reply for one exchange. The reading connection is cut before anything else,
// so the slot can never reach a coroutine frame that is gone.
class ReplyHandle {
public:
    // Takes over the reply, which must not be null.
    explicit ReplyHandle(QNetworkReply* reply) : _reply(reply) {}
    // A copy would abort and delete the same reply a second time.
    ReplyHandle(const ReplyHandle&) = delete;
    ReplyHandle& operator=(const ReplyHandle&) = delete;
    ~ReplyHandle() {
        QObject::disconnect(_reading);
        if (_reply->isRunning())
            _reply->abort();
        // Deletion waits for the event loop because the handle may be destroyed while the reply is
        // still emitting the signal that resumed the coroutine.
        _reply->deleteLater();
    }

    QNetworkReply* get() const { return _reply; }

    // state must outlive this handle, since the slot keeps writing through the pointer until the
    // destructor cuts the connection.
    void collectInto(Collected* state) {
        QNetworkReply* reply = _reply;
        _reading = QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, state] {
            if (state->overflow)
                return;
            state->body.append(reply->readAll());
            // A body of exactly cap bytes is accepted: with a cap of 1000, pieces of 900 and 100
            // pass, and 900 and 200 overflow.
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
    // Qt numbers connection and proxy errors below ContentAccessDenied (201), so a connection lost
    // halfway through the body is a failure even with a status line. A 404 is error 203 and counts
    // as an answer. ProtocolFailure lies above that bound and is named separately.
    return !answered || error < QNetworkReply::ContentAccessDenied ||
           error == QNetworkReply::ProtocolFailure;
}

// Over TLS (a redirect or a form that leads to https) Qt's HTTP client carries the exchange.
QCoro::Task<HotspotHttpResponse> tlsExchange(QNetworkAccessManager* http, QNetworkRequest request,
                                             QByteArray verb, QByteArray payload, Duration timeout,
                                             qint64 maxBodyBytes) {
    HotspotHttpResponse response;
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(timeout);

    // Declared before the handle, so that it is destroyed after it.
    Collected collected;
    collected.cap = maxBodyBytes;
    ReplyHandle reply(verb == "POST" ? http->post(request, payload) : http->get(request));
    // With a bounded buffer Qt stops receiving until the data is read. Without the collecting
    // slot, a body longer than the buffer would run into the time limit.
    reply.get()->setReadBufferSize(HotspotHttpExchange::kReadPiece);
    reply.collectInto(&collected);
    QNetworkReply* raw = reply.get();

    const bool finished = co_await qCoro(raw).waitForFinished(limit);
    // Returning destroys the handle, which aborts the reply that is still running.
    if (!finished) {
        response.error =
            QStringLiteral("no complete answer within %1 ms").arg(qint64(limit.count()));
        co_return response;
    }
    // Takes what is left in the reply after the last readyRead, which can itself pass the limit
    // and so is measured again.
    if (!collected.overflow) {
        collected.body.append(raw->readAll());
        collected.overflow = collected.body.size() > maxBodyBytes;
    }
    // Tested before the transport error: the abort after an overflow also ends the reply with an
    // error, which would hide the real reason.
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

// Follow lets Qt go on only within the same scheme, host and port, the rule send applies to plain
// http through sameOrigin.
QNetworkRequest makeRequest(const QUrl& url, HotspotHttp::Redirects redirects) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         redirects == HotspotHttp::Redirects::Follow
                             ? QNetworkRequest::SameOriginRedirectPolicy
                             : QNetworkRequest::ManualRedirectPolicy);
    return request;
}

HotspotHttpResponse failed(QString error) {
    HotspotHttpResponse response;
    response.error = std::move(error);
    return response;
}

// Resumes the waiting coroutine once the exchange is done; the connection lives in the
// awaiter, in the waiting frame, and is cut before the frame goes on.
struct ExchangeDone {
    HotspotHttpExchange* exchange;
    QMetaObject::Connection connection;

    // An exchange that is already done has sent its signal, and suspending then would wait for one
    // that never comes.
    bool await_ready() const noexcept { return exchange->isDone(); }
    void await_suspend(std::coroutine_handle<> waiting) {
        connection =
            QObject::connect(exchange, &HotspotHttpExchange::done, exchange, [this, waiting] {
                QObject::disconnect(connection);
                // Nothing may come after this call: the resumed frame can run to its end and take
                // this awaiter with it.
                waiting.resume();
            });
    }
    void await_resume() noexcept {}
};

QCoro::Task<HotspotHttpResponse> plainExchange(HotspotHttpExchange::Request request,
                                               Duration timeout, qint64 maxBodyBytes) {
    // Deleted later, never from inside its own done() signal that resumes this frame.
    auto* exchange = new HotspotHttpExchange(std::move(request), {timeout, maxBodyBytes});
    // Runs on return and also when the frame is destroyed while waiting, so the exchange is
    // released either way.
    const auto release = qScopeGuard([exchange] { exchange->deleteLater(); });
    exchange->start();
    ExchangeDone finished{exchange, {}};
    co_await finished;
    const HotspotHttpExchange::Answer& answer = exchange->answer();
    HotspotHttpResponse response;
    response.error = answer.error;
    response.statusCode = answer.statusCode;
    response.contentType = QString::fromLatin1(answer.contentType);
    response.location = answer.location;
    response.body = answer.body;
    co_return response;
}

// Gives 0 once the deadline has passed. With a limit of 10 s and 3 s used, the next hop gets 7 s.
Duration remaining(const QDeadlineTimer& deadline) {
    return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
}

// Other 3xx codes, such as 304, are handed to the caller as ordinary answers.
bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// hop starts at 0, so ten redirects are followed and the eleventh gives an error.
constexpr int kMaxRedirects = 10;

// One request through to its answer: plain http on a connection of its own, https through
// Qt's client; redirects followed when asked, within the one time limit.
QCoro::Task<HotspotHttpResponse> send(QNetworkAccessManager* http, QUrl url,
                                      HotspotHttp::Redirects redirects, QByteArray verb,
                                      QByteArray contentType, QByteArray payload, Duration timeout,
                                      qint64 maxBodyBytes) {
    const QDeadlineTimer deadline(std::chrono::duration_cast<std::chrono::milliseconds>(timeout));
    for (int hop = 0;; ++hop) {
        const QString scheme = url.scheme().toLower();
        if (scheme == u"https") {
            QNetworkRequest request = makeRequest(url, redirects);
            if (!contentType.isEmpty())
                request.setHeader(QNetworkRequest::ContentTypeHeader,
                                  QString::fromLatin1(contentType));
            const Duration left = remaining(deadline);
            // Ends the loop, since Qt has already followed the redirects it was allowed to.
            co_return co_await tlsExchange(http, request, verb, payload, left, maxBodyBytes);
        }
        if (scheme != u"http" || url.host().isEmpty())
            co_return failed(QStringLiteral("unsupported URL: ") + url.toDisplayString());
        // The parts are copied and not moved out, because a 307 or 308 redirect sends them again.
        HotspotHttpExchange::Request request{url, verb, contentType, payload};
        const Duration left = remaining(deadline);
        HotspotHttpResponse response =
            co_await plainExchange(std::move(request), left, maxBodyBytes);
        // A redirect status without a location is returned as it is, there being nowhere to go.
        if (response.error || redirects == HotspotHttp::Redirects::Keep ||
            !isRedirect(response.statusCode) || response.location.isEmpty())
            co_return response;
        if (hop >= kMaxRedirects)
            co_return failed(QStringLiteral("too many redirects"));
        // The location may be relative: "login" received from /hotspot/status leads to
        // /hotspot/login.
        const QUrl next = url.resolved(QUrl::fromEncoded(response.location));
        // Leaving the origin is not an error: the caller gets the redirect answer with its
        // location and leftOrigin set. The scheme is part of the origin, so a step from http to
        // https ends here as well.
        if (!HotspotHttp::sameOrigin(next, url)) {
            response.leftOrigin = true;
            co_return response;
        }
        url = next;
        // As a browser does: after a redirect other than 307 and 308 the request is a GET.
        if (response.statusCode != 307 && response.statusCode != 308) {
            verb = "GET";
            contentType.clear();
            payload.clear();
        }
    }
}

} // namespace

QString HotspotHttpResponse::text() const {
    return HotspotHttp::decode(body, contentType);
}

QCoro::Task<HotspotHttpResponse> HotspotHttp::get(QNetworkAccessManager* http, QString url,
                                                  Redirects redirects, Duration timeout,
                                                  qint64 maxBodyBytes) {
    // Strict parsing rejects a malformed address that the tolerant default would try to repair.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        co_return failed(QStringLiteral("invalid URL: ") + parsed.errorString());
    const QByteArray verb = "GET";
    co_return co_await send(http, parsed, redirects, verb, QByteArray(), QByteArray(), timeout,
                            maxBodyBytes);
}

// The form must already be encoded, since it is sent as given. A redirect is returned and not
// followed, so the form is not sent again to another address.
QCoro::Task<HotspotHttpResponse> HotspotHttp::postForm(QNetworkAccessManager* http, QUrl url,
                                                       QByteArray form, Duration timeout,
                                                       qint64 maxBodyBytes) {
    if (!url.isValid())
        co_return failed(QStringLiteral("invalid URL: ") + url.errorString());
    const QByteArray verb = "POST";
    const QByteArray contentType = "application/x-www-form-urlencoded; charset=utf-8";
    co_return co_await send(http, url, Redirects::Keep, verb, contentType, std::move(form), timeout,
                            maxBodyBytes);
}

// A missing port equals the scheme's default, so http without a port matches http with port 80. A
// URL without a host matches nothing, not even itself.
bool HotspotHttp::sameOrigin(const QUrl& a, const QUrl& b) {
    const QString scheme = a.scheme().toLower();
    if (scheme != b.scheme().toLower() || a.host().isEmpty())
        return false;
    const int defaultPort = scheme == u"https" ? 443 : 80;
    return a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort) == b.port(defaultPort);
}

// Uses the charset named in the content type, quoted or not. A missing or unknown one falls back
// to Latin-1, where every byte stands for a character and decoding cannot fail.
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
