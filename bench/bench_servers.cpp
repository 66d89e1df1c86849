#include "bench_servers.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {

constexpr qint64 kChunk = 64 * 1024;
constexpr qint64 kQueued = 256 * 1024;

// Writes chunks of `filler` while little is queued, up to the cap. At the cap the peer
// falls silent but stays connected: only the reader's own limits end the exchange then.
void feedSocket(QTcpSocket* socket, const QByteArray& filler, qint64 cap, qint64& sent) {
    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < kQueued &&
           sent < cap) {
        const qint64 size = std::min<qint64>(filler.size(), cap - sent);
        const qint64 written = socket->write(filler.constData(), size);
        if (written <= 0)
            return;
        sent += written;
    }
}

} // namespace

BenchPageServer* BenchPageServer::page(QByteArray body, QObject* parent) {
    auto* server = new BenchPageServer(parent);
    server->_body = std::move(body);
    return server;
}

BenchPageServer* BenchPageServer::endless(qint64 safetyCap, QObject* parent, Endless what) {
    auto* server = new BenchPageServer(parent);
    server->_endless = true;
    server->_what = what;
    server->_safetyCap = safetyCap;
    const QByteArray piece(kChunk, 'x');
    switch (what) {
    case Endless::Body:
        server->_body = piece;
        break;
    case Endless::Chunks:
        server->_body = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        break;
    case Endless::Headers:
        server->_body = QByteArray("X-Filler: ").append(1000, 'x').append("\r\n").repeated(64);
        break;
    case Endless::Interim:
        server->_body = QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(2500);
        break;
    }
    return server;
}

bool BenchPageServer::listen() {
    connect(&_server, &QTcpServer::newConnection, this, &BenchPageServer::_onConnection);
    return _server.listen(QHostAddress::LocalHost, 0);
}

QString BenchPageServer::gateway() const {
    return QStringLiteral("127.0.0.1:%1").arg(_server.serverPort());
}

void BenchPageServer::_onConnection() {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void BenchPageServer::_onReadable(QTcpSocket* socket) {
    // The requests carry no body: each ends with an empty line.
    QByteArray inbox = socket->property("inbox").toByteArray() + socket->readAll();
    qsizetype end;
    while ((end = inbox.indexOf("\r\n\r\n")) >= 0) {
        inbox.remove(0, end + 4);
        if (_endless) {
            // No length and no chunks: the body lasts until the connection closes; or
            // chunks that never end; or headers that never end.
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n";
            if (_what == Endless::Chunks)
                head += "Transfer-Encoding: chunked\r\n";
            if (_what != Endless::Interim)
                socket->write(_what == Endless::Headers ? head : head + "\r\n");
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { _feed(socket); });
            _feed(socket);
            return;
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                      "Content-Length: " +
                      QByteArray::number(_body.size()) + "\r\n\r\n");
        socket->write(_body);
        _sent += _body.size();
    }
    socket->setProperty("inbox", inbox);
}

void BenchPageServer::_feed(QTcpSocket* socket) {
    feedSocket(socket, _body, _safetyCap, _sent);
}

BenchApiServer::BenchApiServer(QList<QByteArray> answers, Stream stream, qint64 safetyCap,
                               QObject* parent)
    : QObject(parent), _answers(std::move(answers)), _stream(stream), _safetyCap(safetyCap) {}

bool BenchApiServer::listen() {
    connect(&_server, &QTcpServer::newConnection, this, &BenchApiServer::_onConnection);
    return _server.listen(QHostAddress::LocalHost, 0);
}

QByteArray BenchApiServer::word(const QByteArray& bytes) {
    QByteArray framed;
    RouterosWords::appendWord(framed, bytes);
    return framed;
}

QByteArray BenchApiServer::sentence(const QList<QByteArray>& words) {
    QByteArray bytes;
    for (const QByteArray& w : words)
        RouterosWords::appendWord(bytes, w);
    return bytes + '\0';
}

void BenchApiServer::_onConnection() {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        socket->setParent(this);
        socket->setProperty("answered", 0);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            _readers.remove(socket);
            socket->deleteLater();
        });
        if (_stream == Stream::FromConnect) {
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { _feed(socket); });
            _feed(socket);
        }
    }
}

void BenchApiServer::_onReadable(QTcpSocket* socket) {
    std::shared_ptr<RouterosSentenceReader>& reader = _readers[socket];
    if (!reader)
        reader = std::make_shared<RouterosSentenceReader>();
    reader->feed(socket->readAll());
    int answered = socket->property("answered").toInt();
    while (answered < _answers.size() && reader->next()) {
        socket->write(_answers[answered++]);
        if (answered == _answers.size() && _stream == Stream::AfterLastAnswer) {
            connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { _feed(socket); });
            _feed(socket);
        }
    }
    socket->setProperty("answered", answered);
}

void BenchApiServer::_feed(QTcpSocket* socket) {
    static const QByteArray zeros(kChunk, '\0');
    feedSocket(socket, zeros, _safetyCap, _sent);
}
