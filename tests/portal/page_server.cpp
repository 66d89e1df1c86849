#include "page_server.h"

#include <QTcpSocket>
#include <QUrl>

namespace {
QByteArray reasonFor(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}
} // namespace

QList<QPair<QString, QString>> PageServer::Request::formFields() const {
    QList<QPair<QString, QString>> fields;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const auto decode = [](QByteArray text) {
            return QUrl::fromPercentEncoding(text.replace('+', ' '));
        };
        fields.append({decode(pair.left(eq)), decode(eq < 0 ? QByteArray() : pair.mid(eq + 1))});
    }
    return fields;
}

PageServer::PageServer(QObject* parent) : QObject(parent) {
    _fallback = [](const Request&) { return Reply{404, "not here"}; };
    connect(&_server, &QTcpServer::newConnection, this, &PageServer::_onConnection);
}

PageServer::~PageServer() {
    for (QTcpSocket* socket : _pending.keys())
        socket->disconnect(this);
}

bool PageServer::listen() {
    return _server.listen(QHostAddress::LocalHost, 0);
}

QString PageServer::gateway() const {
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void PageServer::on(const QString& path, Handler handler) {
    _handlers.insert(path, std::move(handler));
}

void PageServer::page(const QString& path, const QByteArray& body, int status) {
    on(path, [body, status](const Request&) { return Reply{status, body}; });
}

void PageServer::redirect(const QString& path, const QByteArray& location, int status) {
    on(path, [location, status](const Request&) {
        Reply reply{status, {}};
        reply.location = location;
        return reply;
    });
}

int PageServer::count(const QString& path) const {
    return int(std::count_if(_requests.cbegin(), _requests.cend(),
                             [&path](const Request& r) { return r.path() == path; }));
}

PageServer::Reply PageServer::silent() {
    Reply reply;
    reply.silent = true;
    return reply;
}

PageServer::Reply PageServer::endless(Reply::Endless what) {
    Reply reply;
    reply.endless = what;
    return reply;
}

void PageServer::_onConnection() {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        socket->setParent(this);
        _pending.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            _pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void PageServer::_onReadable(QTcpSocket* socket) {
    if (!_pending.contains(socket))
        return;
    QByteArray& buffer = _pending[socket];
    buffer.append(socket->readAll());
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    qsizetype length = 0;
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (line.left(colon).trimmed().toLower() == "content-length")
            length = line.mid(colon + 1).trimmed().toLongLong();
    }
    if (buffer.size() < headerEnd + 4 + length)
        return;

    Request request;
    request.method = requestLine.value(0);
    request.target = QString::fromLatin1(requestLine.value(1));
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();
    _requests.append(request);
    _answer(socket, request);
}

void PageServer::_answer(QTcpSocket* socket, const Request& request) {
    const auto handler = _handlers.value(request.path(), _fallback);
    const Reply reply = handler(request);
    if (reply.silent)
        return;

    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
                      reasonFor(reply.status) + "\r\nContent-Type: " + reply.contentType +
                      "\r\nConnection: close\r\n";
    if (!reply.location.isEmpty())
        head += "Location: " + reply.location + "\r\n";
    if (reply.endless != Reply::Endless::No) {
        const Reply::Endless what = reply.endless;
        if (what == Reply::Endless::ChunkedBody)
            head += "Transfer-Encoding: chunked\r\n";
        if (what != Reply::Endless::Interim)
            socket->write(what == Reply::Endless::Headers ? head : head + "\r\n");
        connect(socket, &QTcpSocket::bytesWritten, this,
                [this, socket, what] { _feed(socket, what); });
        _feed(socket, what);
        return;
    }
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    socket->write(head + reply.body);
    socket->disconnectFromHost();
}

void PageServer::_feed(QTcpSocket* socket, Reply::Endless what) {
    static const QByteArray piece(64 * 1024, 'x');
    static const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    static const QByteArray headers =
        QByteArray("X-Filler: ").append(1000, 'x').append("\r\n").repeated(64);
    static const QByteArray interim = QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(2500);
    const QByteArray& next = what == Reply::Endless::Headers       ? headers
                             : what == Reply::Endless::ChunkedBody ? chunk
                             : what == Reply::Endless::Interim     ? interim
                                                                   : piece;
    if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < next.size())
        socket->write(next);
}
