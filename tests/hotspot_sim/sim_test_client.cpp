/*
 * Sends HTTP requests and RouterOS API sentences for the tests and waits for the answers. Both
 * HTTP calls go through request() and finish(); the API client writes encoded sentences to its
 * socket and feeds what comes back to a sentence reader. rawAfter() takes bytes straight from the
 * socket, so bytes already fed to the reader do not show up there.
 */
#include "sim_test_client.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>

namespace {

// Owns the reply and deletes it on both paths; a time-out gives the default result with status 0.
HttpReply finish(QNetworkReply* reply) {
    HttpReply result;
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000)) {
        reply->abort();
        delete reply;
        return result;
    }
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.location = QString::fromUtf8(reply->rawHeader("Location"));
    delete reply;
    return result;
}

QNetworkRequest request(const QUrl& url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(5000);
    return request;
}

} // namespace

HttpReply httpGet(QNetworkAccessManager& network, const QUrl& url) {
    return finish(network.get(request(url)));
}

HttpReply httpPost(QNetworkAccessManager& network, const QUrl& url, const QByteArray& form) {
    QNetworkRequest post = request(url);
    post.setHeader(QNetworkRequest::ContentTypeHeader,
                   QByteArrayLiteral("application/x-www-form-urlencoded"));
    return finish(network.post(post, form));
}

bool ApiTestClient::connectTo(quint16 port) {
    _socket.connectToHost(QHostAddress::LocalHost, port);
    return QTest::qWaitFor([this] { return isOpen(); }, 3000);
}

void ApiTestClient::send(const QStringList& words) {
    sendRaw(RouterosWords::encodeSentence(words));
}

void ApiTestClient::sendRaw(const QByteArray& bytes) {
    _socket.write(bytes);
    _socket.flush();
}

std::optional<QStringList> ApiTestClient::read(int timeoutMs) {
    std::optional<QStringList> sentence;
    (void)QTest::qWaitFor(
        [&] {
            // One feed may bring several sentences; the reader keeps the rest for the next call,
            // and half a sentence until more bytes come.
            _reader.feed(_socket.readAll());
            sentence = _reader.next();
            return sentence.has_value();
        },
        timeoutMs);
    return sentence;
}

QList<QStringList> ApiTestClient::readReply(int timeoutMs) {
    QList<QStringList> sentences;
    // The time starts anew for each sentence, and a time-out returns what came so far.
    while (std::optional<QStringList> sentence = read(timeoutMs)) {
        sentences.append(*sentence);
        if (sentence->contains(QStringLiteral("!done")))
            break;
    }
    return sentences;
}

bool ApiTestClient::login(const QString& user, const QString& password) {
    send({QStringLiteral("/login"), QStringLiteral("=name=") + user,
          QStringLiteral("=password=") + password});
    const QList<QStringList> reply = readReply();
    // A challenge, which adds a ret word to !done, does not count as a login.
    return reply.size() == 1 && reply.first() == QStringList{QStringLiteral("!done")};
}

QByteArray ApiTestClient::rawAfter(int waitMs) {
    QTest::qWait(waitMs);
    return _socket.readAll();
}

bool ApiTestClient::waitClosed(int timeoutMs) {
    return QTest::qWaitFor([this] { return _socket.state() == QAbstractSocket::UnconnectedState; },
                           timeoutMs);
}

std::optional<QString> wordValue(const QStringList& sentence, const QString& name) {
    // Only the prefix is cut off, so a value may hold further equals signs; an empty value gives
    // an empty string, not absence.
    const QString prefix = QLatin1Char('=') + name + QLatin1Char('=');
    for (const QString& word : sentence) {
        if (word.startsWith(prefix))
            return word.mid(prefix.size());
    }
    return std::nullopt;
}
